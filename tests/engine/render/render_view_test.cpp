#include "engine/map/column_edit.h"
#include "engine/map/map_query.h"
#include "engine/render/render_target.h"
#include "engine/render/render_view.h"
#include "engine/render/view_depth.h"
#include "tests/support/render_harness.h"
#include "tests/support/test_maps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <array>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t FOG = 0x405060;

void set_fog(uint32_t rgb)
{
    fog_color[0] = rgb & 255;
    fog_color[1] = rgb >> 8 & 255;
    fog_color[2] = rgb >> 16 & 255;
}

// What a voxel shows without face shifts and fog: rgb x shade / 127.
uint32_t expected_color(int x, int y, int z)
{
    uint32_t word = 0;
    EXPECT_EQ(get_stored_color(x, y, z, &word), 1) << x << "," << y << "," << z;
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8)
        out |= std::min<uint32_t>((word >> shift & 255) * (word >> 24) / 127, 255) << shift;
    return out;
}

void set_axes(const float right[3], const float down[3], const float forward[3], const float pos[3],
              const MemoryFrame& f)
{
    set_camera(pos, right, down, forward, (float)(f.width / 2), (float)(f.height / 2), (float)(f.width / 2));
}

struct RenderViewTest : testing::Test {
    void SetUp() override
    {
        init_voxel_engine();
        set_fog(FOG);
    }
    void TearDown() override { set_render_threads(0); }
};

// Ground from z 40 down; a short wall x 262..263, y 250..262, z 28..33
// with a gap below it, coloured by height.
void load_wall_map()
{
    load_test_map(make_map_stream(
        [](int x, int y) -> uint64_t {
            uint64_t ground = solid_bits(40, 64);
            if (x >= 262 && x < 264 && y >= 250 && y < 263)
                return ground | solid_bits(28, 34);
            return ground;
        },
        [](int, int, int z) { return 0x7F000000u | (uint32_t)(40 + z * 3) << 16 | 0x6000 | (uint32_t)(200 - z); }));
}

// From 5.5 in front of the wall, at z 30.5, looking along +x.
void look_at_wall(MemoryFrame& f)
{
    const float pos[3] = {256.5f, 256.5f, 30.5f};
    const float right[3] = {0, 1, 0}, down[3] = {0, 0, 1}, forward[3] = {1, 0, 0};
    voxsetframebuffer(f.pixels.data(), f.width * 4, f.width, f.height);
    set_axes(right, down, forward, pos, f);
}

TEST_F(RenderViewTest, LevelViewShowsFogAboveAndTheWallAtItsRows)
{
    load_wall_map();
    MemoryFrame f = make_memory_frame(160, 120);
    look_at_wall(f);
    render_view();
    const float* depth = get_frame_target()->depth;
    for (int x = 0; x < 160; x++) {
        ASSERT_EQ(f.at(x, 0), FOG) << x;
        ASSERT_TRUE(std::isinf(depth[x]));
    }
    // The eye ray meets the wall's near side 5.5 ahead, at voxel z 30.
    EXPECT_EQ(f.at(80, 60), expected_color(262, 256, 30));
    EXPECT_NEAR(depth[60 * 160 + 80], 5.5f, 1e-3f);
    // Rows whose rays are at z 28..34 at the wall: 30.5 + (row - 60) / 80 * 5.5.
    EXPECT_EQ(f.at(80, 23), FOG);
    EXPECT_EQ(f.at(80, 24), expected_color(262, 256, 28));
    EXPECT_EQ(f.at(80, 110), expected_color(262, 256, 33));
    EXPECT_NE(f.at(80, 111), expected_color(262, 256, 33));  // under the wall, the ground
    EXPECT_GT(depth[111 * 160 + 80], 5.6f);
}

// Columns x < 256: a ceiling z 10..12 and red ground; x >= 256: blue
// ground only. The camera stands on the border, between the two.
void load_halves_map()
{
    load_test_map(make_map_stream(
        [](int x, int) -> uint64_t { return x < 256 ? solid_bits(10, 13) | solid_bits(40, 64) : solid_bits(40, 64); },
        [](int x, int, int z) -> uint32_t {
            if (z < 20)
                return 0x7F00C000;  // green ceiling
            return x < 256 ? 0x7FC00000 : 0x7F0000C0;
        }));
}

enum Seen { SEEN_FOG, SEEN_RED, SEEN_BLUE, SEEN_GREEN, SEEN_OTHER };

Seen classify(uint32_t c)
{
    if (c == FOG)
        return SEEN_FOG;
    uint32_t r = c >> 16 & 255, g = c >> 8 & 255, b = c & 255;
    if (r > 2 * (g + b) + 8)
        return SEEN_RED;
    if (b > 2 * (r + g) + 8)
        return SEEN_BLUE;
    if (g > 2 * (r + b) + 8)
        return SEEN_GREEN;
    return SEEN_OTHER;
}

TEST_F(RenderViewTest, StraightUpDownAndRolledViewsShowTheirHalves)
{
    load_halves_map();
    MemoryFrame f = make_memory_frame(160, 120);
    voxsetframebuffer(f.pixels.data(), 160 * 4, 160, 120);
    const float pos[3] = {256.0f, 256.5f, 30.5f};
    struct Case {
        const char* name;
        float right[3], down[3], forward[3];
        // What the left, right, top and bottom of the frame (at 40 pixels
        // in from the middle of each side) show.
        Seen left, right_side, top, bottom;
    } cases[] = {
        {"down", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, SEEN_RED, SEEN_BLUE, SEEN_OTHER, SEEN_OTHER},
        {"down, rolled", {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, SEEN_OTHER, SEEN_OTHER, SEEN_BLUE, SEEN_RED},
        {"up", {1, 0, 0}, {0, -1, 0}, {0, 0, -1}, SEEN_GREEN, SEEN_FOG, SEEN_OTHER, SEEN_OTHER},
        {"level, rolled", {0, 0, 1}, {0, -1, 0}, {1, 0, 0}, SEEN_FOG, SEEN_BLUE, SEEN_OTHER, SEEN_OTHER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_axes(c.right, c.down, c.forward, pos, f);
        render_view();
        const Seen seen[4] = {classify(f.at(40, 60)), classify(f.at(120, 60)), classify(f.at(80, 20)),
                              classify(f.at(80, 100))};
        const Seen want[4] = {c.left, c.right_side, c.top, c.bottom};
        for (int i = 0; i < 4; i++) {
            if (want[i] != SEEN_OTHER) {
                EXPECT_EQ(seen[i], want[i]) << "side " << i;
            }
        }
    }
}

// Cameras that put the vanishing point everywhere: far off, on the frame,
// at its edges and corners, rolled, and outside the map.
std::vector<std::pair<std::array<float, 3>, CameraAxes>> sample_cameras()
{
    std::vector<std::pair<std::array<float, 3>, CameraAxes>> cams;
    const float angles[][3] = {{0.3f, 0.0f, 0.0f},   {1.1f, 0.4f, 0.0f},   {2.0f, 1.5707963f, 0.0f},
                               {0.7f, -1.5707963f, 0.0f}, {4.0f, 0.93f, 0.0f},  {5.0f, -0.64f, 0.2f},
                               {1.0f, 0.2f, 1.5707963f},  {2.5f, 1.2f, 2.8f},   {3.3f, 0.785f, 0.785f},
                               {0.0f, 0.001f, 0.0f},     {6.0f, -0.3f, -0.7f}};
    const float places[][3] = {{256.5f, 256.5f, 20.0f}, {100.2f, 400.7f, -30.0f}, {-40.0f, 256.0f, 30.0f}};
    for (const auto& p : places)
        for (const auto& a : angles)
            cams.push_back({{p[0], p[1], p[2]}, make_camera_axes(a[0], a[1], a[2])});
    return cams;
}

TEST_F(RenderViewTest, EveryPixelIsDrawnWhateverTheCamera)
{
    load_generated_map(77);
    const int sizes[][2] = {{640, 480}, {160, 120}, {97, 61}, {1, 1}, {2, 50}, {50, 2}};
    for (const auto& size : sizes) {
        MemoryFrame f = make_memory_frame(size[0], size[1]);
        for (const auto& [pos, axes] : sample_cameras()) {
            std::fill(f.pixels.begin(), f.pixels.end(), 0xFF00FF00u);
            aim_at_frame(&f, pos.data(), axes);
            float* depth = get_frame_target()->depth;
            std::fill(depth, depth + f.pixels.size(), NAN);
            render_view();
            for (size_t i = 0; i < f.pixels.size(); i++) {
                ASSERT_EQ(f.pixels[i] >> 24, 0u) << size[0] << "x" << size[1] << " pixel " << i;
                ASSERT_FALSE(std::isnan(depth[i])) << size[0] << "x" << size[1] << " pixel " << i;
            }
        }
    }
}

TEST_F(RenderViewTest, AllThreadsDrawTheSameFrameAsOne)
{
    load_generated_map(91);
    MemoryFrame one = make_memory_frame(320, 240), many = make_memory_frame(320, 240);
    std::vector<float> one_depth(320 * 240);
    for (const auto& [pos, axes] : sample_cameras()) {
        for (int threads : {1, 0, 3}) {
            MemoryFrame& f = threads == 1 ? one : many;
            set_render_threads(threads);
            aim_at_frame(&f, pos.data(), axes);
            render_view();
            const float* depth = get_frame_target()->depth;
            if (threads == 1) {
                std::copy(depth, depth + one_depth.size(), one_depth.begin());
                continue;
            }
            ASSERT_EQ(memcmp(one.pixels.data(), many.pixels.data(), one.pixels.size() * 4), 0) << threads;
            ASSERT_EQ(memcmp(one_depth.data(), depth, one_depth.size() * 4), 0) << threads;
        }
    }
}

TEST_F(RenderViewTest, NothingToSeeGivesExactlyFog)
{
    load_generated_map(5);
    MemoryFrame f = make_memory_frame(64, 48);
    voxsetframebuffer(f.pixels.data(), 64 * 4, 64, 48);
    auto all_fog = [&] {
        for (uint32_t p : f.pixels)
            if (p != FOG)
                return false;
        return true;
    };
    // Outside the map, looking away from it; and far above, looking up.
    const float away[3] = {-50.0f, 256.0f, 30.0f}, above[3] = {256.0f, 256.0f, -500.0f};
    CameraAxes west = make_camera_axes(-1.5707963f, 0.0f, 0.0f), up = make_camera_axes(0.0f, -1.2f, 0.0f);
    aim_at_frame(&f, away, west);
    render_view();
    EXPECT_TRUE(all_fog());
    aim_at_frame(&f, above, up);
    render_view();
    EXPECT_TRUE(all_fog());
    // An unusable camera draws fog too, and no bound frame draws nothing.
    const float bad[3] = {NAN, 1.0f, 2.0f};
    set_camera(bad, west.right, west.down, west.forward, 32, 24, 32);
    std::fill(f.pixels.begin(), f.pixels.end(), 1u);
    render_view();
    EXPECT_TRUE(all_fog());
    const float flat[3] = {0, 0, 0};
    set_camera(away, flat, west.down, west.forward, 32, 24, 32);
    std::fill(f.pixels.begin(), f.pixels.end(), 1u);
    render_view();
    EXPECT_TRUE(all_fog());
    EXPECT_EQ(voxsetframebuffer(nullptr, 256, 64, 48), -1);
    EXPECT_EQ(get_frame_target(), nullptr);
    render_view();  // no frame: nothing happens
    uint32_t pixel = 0;
    EXPECT_EQ(voxsetframebuffer(&pixel, 2, 1, 1), -1);  // pitch shorter than a row
    EXPECT_EQ(voxsetframebuffer(&pixel, 4, 0, 1), -1);
    EXPECT_EQ(voxsetframebuffer(&pixel, 4, 1, 1), 0);
}

TEST_F(RenderViewTest, MenuViewFromTheMapCornerLeavesOffMapSpaceEmpty)
{
    // The menus render from (0, 0, 0) looking down, then draw figures
    // against that depth: outside the map nothing may stand in front.
    load_generated_map(3);
    MemoryFrame f = make_memory_frame(160, 120);
    voxsetframebuffer(f.pixels.data(), 160 * 4, 160, 120);
    const float origin[3] = {0, 0, 0}, right[3] = {1, 0, 0}, down[3] = {0, 1, 0}, forward[3] = {0, 0, 1};
    set_axes(right, down, forward, origin, f);
    render_view();
    const float* depth = get_frame_target()->depth;
    for (int y = 0; y < 60; y++)
        for (int x = 0; x < 80; x++)
            ASSERT_TRUE(std::isinf(depth[y * 160 + x])) << x << "," << y;  // x < 0 and y < 0: off the map
    EXPECT_GT(depth[90 * 160 + 120], 1.0f);  // the map, far below the figures' depth
    EXPECT_FALSE(std::isinf(depth[90 * 160 + 120]));
}

TEST_F(RenderViewTest, EachFrameDrawsTheMapAsItIsThen)
{
    // Ground that falls away beyond x 280: the rays that clear its edge
    // pass over whole blocks of the low ground, until a wall built there
    // between two frames stands in their way.
    load_test_map(make_map_stream([](int x, int) { return solid_bits(x < 280 ? 40 : 60, 64); },
                                  [](int, int, int) { return 0x7F406080u; }));
    MemoryFrame f = make_memory_frame(64, 48);
    const float pos[3] = {256.5f, 256.5f, 37.5f};
    const float right[3] = {0, 1, 0}, down[3] = {0, 0, 1}, forward[3] = {1, 0, 0};
    auto centre_depth = [&] {
        voxsetframebuffer(f.pixels.data(), 64 * 4, 64, 48);
        set_axes(right, down, forward, pos, f);
        render_view();
        return get_frame_target()->depth[24 * 64 + 32];
    };
    auto edit_wall = [](bool build) {
        edit_box = EditBox{300, 301, 250, 263, 20, 60};
        for (int y = 250; y < 263; y++) {
            ColumnEdit* e = begin_column_edit(300, y);
            if (build)
                insert_solid_run(e, 20, 60);
            else
                remove_solid_run(e);
        }
        finish_column_edits();
    };
    EXPECT_TRUE(std::isinf(centre_depth()));
    edit_wall(true);
    EXPECT_NEAR(centre_depth(), 43.5f, 0.01f);
    edit_wall(false);
    EXPECT_TRUE(std::isinf(centre_depth()));
}

TEST_F(RenderViewTest, KeptMenuDepthsFollowTheCameraTheFrameSizeAndTheMap)
{
    load_generated_map(3);
    MemoryFrame small = make_memory_frame(160, 120), large = make_memory_frame(200, 150);
    const float origin[3] = {0, 0, 0}, right[3] = {1, 0, 0}, down[3] = {0, 1, 0}, forward[3] = {0, 0, 1};
    const float moved[3] = {3, 2, 0};
    auto grow_pillar = [] {  // in view of the menu camera, up to its eye's level
        edit_box = EditBox{20, 21, 15, 16, 0, 64};
        insert_solid_run(begin_column_edit(20, 15), 1, 64);
        finish_column_edits();
    };
    // Each step: what changes first; every call must leave the depths that
    // render_view leaves, whether it drew them or put back kept ones.
    struct Step {
        const char* what;
        MemoryFrame* frame;
        const float* position;
        bool edit_map;
    } steps[] = {
        {"first call", &small, origin, false},   {"nothing changed", &small, origin, false},
        {"the map changed", &small, origin, true}, {"nothing changed", &small, origin, false},
        {"the camera moved", &small, moved, false}, {"another frame size", &large, moved, false},
        {"back to the first", &small, origin, false},
    };
    std::vector<float> expected, before_edit;
    for (const Step& step : steps) {
        MemoryFrame& f = *step.frame;
        if (step.edit_map)
            grow_pillar();
        voxsetframebuffer(f.pixels.data(), f.width * 4, f.width, f.height);
        set_axes(right, down, forward, step.position, f);
        render_view();
        const float* depth = get_frame_target()->depth;
        expected.assign(depth, depth + f.pixels.size());
        // Figures drawn over the last one wrote into the depth buffer.
        std::fill(get_frame_target()->depth, get_frame_target()->depth + f.pixels.size(), 0.5f);
        render_view_depth();
        ASSERT_EQ(memcmp(expected.data(), get_frame_target()->depth, expected.size() * 4), 0) << step.what;
        if (before_edit.empty())
            before_edit = expected;
    }
    EXPECT_NE(memcmp(expected.data(), before_edit.data(), expected.size() * 4), 0) << "the pillar is in view";
}

TEST_F(RenderViewTest, FogThickensWithDistanceAndIsCompleteAt128)
{
    // Walls facing the camera at several distances along +x, wall i
    // across rows y 250 + 3i .. 252 + 3i.
    const int walls[] = {296, 346, 383, 386};
    load_test_map(make_map_stream(
        [&](int x, int y) -> uint64_t {
            int i = (y - 250) / 3;
            if (y >= 250 && i < 4 && x == walls[i])
                return solid_bits(20, 64);
            return solid_bits(60, 64);
        },
        [](int, int, int) { return 0x7FF0F0F0u; }));
    MemoryFrame f = make_memory_frame(1, 1);
    voxsetframebuffer(f.pixels.data(), 4, 1, 1);
    const float right[3] = {0, 1, 0}, down[3] = {0, 0, 1}, forward[3] = {1, 0, 0};
    int previous_distance = -1;
    uint32_t previous = 0xF0F0F0;
    for (int i = 0; i < 4; i++) {
        const float pos[3] = {258.0f, 251.5f + 3 * i, 30.5f};
        set_camera(pos, right, down, forward, 0, 0, 1);
        render_view();
        uint32_t c = f.pixels[0];
        int distance = walls[i] - 258;
        SCOPED_TRACE(distance);
        if (distance >= 128) {
            EXPECT_EQ(c, FOG);
        } else {
            // Each channel between the wall's and the fog's, nearer the fog
            // than at the nearer wall.
            for (int shift = 0; shift <= 16; shift += 8) {
                int ch = (int)(c >> shift & 255), fog = (int)(FOG >> shift & 255);
                int before = (int)(previous >> shift & 255);
                EXPECT_LE(std::abs(ch - fog), std::abs(before - fog));
                EXPECT_LT(ch, 0xF0);
            }
        }
        EXPECT_GT(distance, previous_distance);
        previous_distance = distance;
        previous = c;
    }
}

TEST_F(RenderViewTest, FaceShiftsDarkenBySide)
{
    load_wall_map();
    MemoryFrame f = make_memory_frame(160, 120);
    look_at_wall(f);
    set_render_shifts(64, 0, 32, 32, 16, 48);
    render_view();
    // The wall's near side is entered by rays moving +x: 64 / 256 darker.
    uint32_t plain = expected_color(262, 256, 30), shaded = f.at(80, 60);
    for (int shift = 0; shift <= 16; shift += 8) {
        int want = (int)(plain >> shift & 255) * (256 - 64) / 256;
        EXPECT_NEAR((int)(shaded >> shift & 255), want, 2);
    }
}

}  // namespace
