/*
 * Draws voxel models, points, projected squares and cell boxes into a 160 x 120 memory frame, then
 * compares single pixels and depths with values worked out by hand. The fixture binds a fresh
 * frame and clears its depth before a test body runs. The body then sets a camera, optionally
 * renders the world, and draws on top. Drawing calls share the bound frame, its depth buffer and
 * the current camera, so their order decides what a pixel shows.
 */
#include "engine/map/sprite.h"
#include "engine/render/draw_3d.h"
#include "engine/render/draw_sprite.h"
#include "engine/render/render_target.h"
#include "engine/render/render_view.h"
#include "tests/support/render_harness.h"
#include "tests/support/test_maps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Packed as 0xRRGGBB; SetUp unpacks it into fog_color with blue first, so fog_color[0] is 0x60.
constexpr uint32_t FOG = 0x405060;

// A solid box model of one colour, size voxels a side, pivot at its centre.
std::unique_ptr<Kv6Model> make_cube_model(int size, uint32_t color)
{
    auto m = std::make_unique<Kv6Model>();
    m->size_x = m->size_y = m->size_z = size;
    // With the pivot at half the size, a sprite's position is the cube's centre: size 4 at scale
    // 0.25 reaches 0.5 to every side.
    m->pivot_x = m->pivot_y = m->pivot_z = size / 2.0f;
    for (int x = 0; x < size; x++)
        for (int y = 0; y < size; y++)
            for (int z = 0; z < size; z++)
                m->voxels.push_back({color, (uint16_t)x, (uint16_t)y, (uint16_t)z});
    // Runs after the loops because it indexes the finished voxel list, which the loops fill column
    // by column with z innermost.
    index_kv6_columns(m.get());
    return m;
}

// Builds an unrotated sprite whose scale is the world size of one voxel. The sprite holds a bare
// pointer, so the caller's model must outlive it.
Sprite place(Kv6Model* model, float x, float y, float z, float scale)
{
    Sprite s{};
    s.position[0] = x;
    s.position[1] = y;
    s.position[2] = z;
    s.axis_x[0] = s.axis_y[1] = s.axis_z[2] = scale;
    s.model = model;
    return s;
}

struct DrawSpriteTest : testing::Test {
    MemoryFrame frame = make_memory_frame(160, 120);
    void SetUp() override
    {
        init_voxel_engine();
        fog_color[0] = FOG & 255;
        fog_color[1] = FOG >> 8 & 255;
        fog_color[2] = FOG >> 16 & 255;
        // The pitch is in bytes, hence 160 * 4. Binding comes before clear_depth, which writes
        // through the frame target.
        voxsetframebuffer(frame.pixels.data(), 160 * 4, 160, 120);
        clear_depth();
    }
    // The depth buffer keeps its contents while the frame size stays.
    void clear_depth() { std::fill(get_frame_target()->depth, get_frame_target()->depth + 160 * 120, INFINITY); }
    float depth_at(int x, int y) const { return get_frame_target()->depth[y * 160 + x]; }
    // The world camera at (256.5, 256.5, 30.5) looking along +x.
    void look_east()
    {
        const float pos[3] = {256.5f, 256.5f, 30.5f};
        const float right[3] = {0, 1, 0}, down[3] = {0, 0, 1}, forward[3] = {1, 0, 0};
        // The centre pixel is (80, 60) and the focal length 80, so that pixel looks exactly along
        // forward and its depth is the distance along +x.
        set_camera(pos, right, down, forward, 80, 60, 80);
    }
    // The fixed camera of first-person models: the origin, axes x, y, z.
    void look_from_origin()
    {
        const float pos[3] = {0, 0, 0}, right[3] = {1, 0, 0}, down[3] = {0, 1, 0}, forward[3] = {0, 0, 1};
        set_camera(pos, right, down, forward, 80, 60, 80);
    }
};

// Ground from z 40, a wall at x 270 facing the camera.
void load_wall_map()
{
    load_test_map(make_map_stream(
        [](int x, int) -> uint64_t { return x == 270 ? solid_bits(10, 64) : solid_bits(40, 64); },
        [](int, int, int) { return 0x7F20A020u; }));
}

TEST_F(DrawSpriteTest, ModelsHideAndAreHiddenByTheWorldAndEachOther)
{
    load_wall_map();
    look_east();
    render_view();
    // Taken before any model is drawn, as the reference for a pixel that must stay wall. The wall
    // is 270 - 256.5 = 13.5 away.
    const uint32_t wall = frame.at(80, 60);
    auto red = make_cube_model(4, 0xC00000), blue = make_cube_model(4, 0x0000C0);
    Sprite in_front = place(red.get(), 265.0f, 256.5f, 30.5f, 0.25f);
    Sprite behind = place(blue.get(), 275.0f, 256.5f, 30.5f, 0.25f);
    draw_sprite(&behind, 0, nullptr);
    EXPECT_EQ(frame.at(80, 60), wall);
    draw_sprite(&in_front, 0, nullptr);
    EXPECT_EQ(frame.at(80, 60), 0xC00000u);
    // The cube's near face lies half its width of 1 before its centre, so the depth is 8.
    EXPECT_NEAR(depth_at(80, 60), 265.0f - 0.5f - 256.5f, 1e-3f);
    // A second model between the camera and the first covers it.
    Sprite nearer = place(blue.get(), 262.0f, 256.5f, 30.5f, 0.25f);
    draw_sprite(&nearer, 0, nullptr);
    EXPECT_EQ(frame.at(80, 60), 0x0000C0u);
    // ...and one between the two is hidden by the nearer one.
    Sprite between = place(red.get(), 263.5f, 256.5f, 30.5f, 0.25f);
    // Front faces are now at depth 5 for the nearer cube and 6.5 for this one. It passes the first
    // cube's 8 but must fail against 5.
    draw_sprite(&between, 0, nullptr);
    EXPECT_EQ(frame.at(80, 60), 0x0000C0u);
}

TEST_F(DrawSpriteTest, FirstPersonModelsDrawFromTinyDepths)
{
    load_wall_map();
    look_east();
    render_view();
    look_from_origin();
    auto model = make_cube_model(8, 0x30C030);
    // Voxels of 0.0005 at depth 0.02 and 0.05, and the view model's 0.005 at 0.1.
    const float cases[][2] = {{0.02f, 0.0005f}, {0.05f, 0.0005f}, {0.1f, 0.005f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        std::fill(frame.pixels.begin(), frame.pixels.end(), 0u);
        // Without this the second case, with its face at 0.048, would be hidden by the first
        // case's depth of 0.018.
        clear_depth();
        Sprite s = place(model.get(), 0.0f, 0.0f, c[0], c[1]);
        draw_sprite(&s, 0, nullptr);
        EXPECT_EQ(frame.at(80, 60), 0x30C030u);
        EXPECT_NEAR(depth_at(80, 60), c[0] - 4 * c[1], c[1]);  // within one voxel
    }
}

TEST_F(DrawSpriteTest, TintScalesEachChannelAndClamps)
{
    load_wall_map();
    look_east();
    auto model = make_cube_model(4, 0x804020);
    Sprite s = place(model.get(), 262.0f, 256.5f, 30.5f, 0.25f);
    // A tint channel of 0x7F is neutral, since the factor is tint / 127.
    const struct {
        uint32_t tint, expected;
    } cases[] = {
        {0x7F7F7F, 0x804020},
        {0x000000, 0x000000},
        {0x3F7F7F, 0x3F4020},  // red x 63 / 127
        {0x7F7F64, 0x804019},  // blue 0x20 x 100 / 127 = 25.2
        {0xFFFFFF, 0xFF8040},  // 0x80 x 255 / 127 = 257, at most 255
    };
    for (const auto& c : cases) {
        // Redraws the world colours and depths, so the cube of the previous case cannot affect
        // this one at the same depth.
        render_view();
        sprite_tint = c.tint;
        draw_sprite(&s, 0, nullptr);
        EXPECT_EQ(frame.at(80, 60), c.expected) << std::hex << c.tint;
    }
}

TEST_F(DrawSpriteTest, FogFlagFadesFarModelsOnly)
{
    // The ground is far below the eye, so the level centre ray has no terrain in front of the
    // model.
    load_test_map(make_map_stream([](int, int) { return solid_bits(60, 64); }, [](int, int, int) { return 0x7F202020u; }));
    look_east();
    auto model = make_cube_model(4, 0xF0F0F0);
    Sprite far = place(model.get(), 256.5f + 100.0f, 256.5f, 30.5f, 1.0f);
    render_view();
    draw_sprite(&far, 0, nullptr);
    EXPECT_EQ(frame.at(80, 60), 0xF0F0F0u);
    render_view();
    draw_sprite(&far, 1, nullptr);
    uint32_t faded = frame.at(80, 60);
    EXPECT_NE(faded, 0xF0F0F0u);
    // The near face is 98 units away, where the fog is partial: the colour must have changed
    // without becoming pure fog.
    EXPECT_NE(faded, FOG);
    for (int shift = 0; shift <= 16; shift += 8)
        EXPECT_LT((int)(faded >> shift & 255), 0xF0);
}

TEST_F(DrawSpriteTest, LightDarkensFacesTurnedAway)
{
    look_from_origin();
    auto model = make_cube_model(8, 0xC0C0C0);
    // Turned 45 degrees about the vertical, so two faces show side by side.
    Sprite s = place(model.get(), 0.0f, 0.0f, 0.1f, 0.003f);
    // Splitting the scale by the square root of a half keeps the turned x and z axes 0.003 long
    // and at right angles.
    const float k = 0.003f * std::sqrt(0.5f);
    s.axis_x[0] = k, s.axis_x[2] = k;
    s.axis_y[1] = 0.003f;
    s.axis_z[0] = -k, s.axis_z[2] = k;
    const float light[3] = {1.0f, 0.0f, 0.0f};  // from the left
    std::fill(frame.pixels.begin(), frame.pixels.end(), 0u);
    draw_sprite(&s, 0, light);
    // The turned cube reaches about 13 pixels to either side with its near edge at the centre, so
    // 10 pixels left and right land on different faces.
    uint32_t left = frame.at(70, 60), right = frame.at(90, 60);
    ASSERT_NE(left, 0u);
    ASSERT_NE(right, 0u);
    EXPECT_GT(left & 255, right & 255);
    std::fill(frame.pixels.begin(), frame.pixels.end(), 0u);
    // The same sprite is drawn again at the same depths, so the old ones must go first. With no
    // light, both faces show the plain model colour.
    clear_depth();
    draw_sprite(&s, 0, nullptr);
    EXPECT_EQ(frame.at(70, 60), 0xC0C0C0u);
    EXPECT_EQ(frame.at(90, 60), 0xC0C0C0u);
}

TEST_F(DrawSpriteTest, UnusableSpritesDrawNothing)
{
    look_from_origin();
    auto model = make_cube_model(4, 0xFFFFFF);
    Kv6Model empty{};
    Sprite sprites[6];
    sprites[0] = place(nullptr, 0, 0, 1, 0.01f);
    sprites[1] = place(model.get(), NAN, 0, 1, 0.01f);
    sprites[2] = place(model.get(), 0, 0, 1, INFINITY);
    sprites[3] = place(model.get(), 0, 0, 1, 0.0f);   // flat axes
    sprites[4] = place(&empty, 0, 0, 1, 0.01f);
    sprites[5] = place(model.get(), 0, 0, -1, 0.01f);  // behind the camera
    // The value 7 matches neither the white model nor the fog, so a stray write shows up.
    std::fill(frame.pixels.begin(), frame.pixels.end(), 7u);
    for (const Sprite& s : sprites) {
        draw_sprite(&s, 1, nullptr);
        EXPECT_EQ(is_sprite_visible(&s), 0);
    }
    draw_sprite(nullptr, 0, nullptr);
    for (uint32_t p : frame.pixels)
        ASSERT_EQ(p, 7u);
}

TEST_F(DrawSpriteTest, VisibilityIsABoxTestAgainstTheView)
{
    look_from_origin();
    auto model = make_cube_model(4, 0xFFFFFF);
    // At depth z the view spans x within z and y within 0.75 z. At z 5 the cube at x 5.2 starts at
    // 4.7, inside the limit of 5.
    const struct {
        float x, y, z;
        int32_t visible;
    } cases[] = {
        {0, 0, 5, 1},    {0, 0, -5, 0},  {100, 0, 5, 0},   {-100, 0, 5, 0},
        {0, 60, 5, 0},   {0, -60, 5, 0}, {5.2f, 0, 5, 1},  // straddles the right edge (x = z)
        {0, 0, 0, 1},    // around the camera
    };
    for (const auto& c : cases) {
        Sprite s = place(model.get(), c.x, c.y, c.z, 0.25f);
        EXPECT_EQ(is_sprite_visible(&s), c.visible) << c.x << "," << c.y << "," << c.z;
    }
}

TEST_F(DrawSpriteTest, PointsAreDepthTestedSquaresOfAtLeastOnePixel)
{
    look_from_origin();
    std::fill(frame.pixels.begin(), frame.pixels.end(), 0u);
    // Blood: shade 0xFF, 0x7F x 255 / 127.
    draw_point_3d(0.0f, 0.0f, 10.0f, 0.0001f, 0xFF7F0000);
    // The radius projects to far less than a pixel, yet one pixel is filled and its neighbour is
    // not.
    EXPECT_EQ(frame.at(80, 60), 0xFF0000u);
    EXPECT_EQ(frame.at(81, 60), 0u);
    // Radius 1 at depth 10: 8 pixels either side.
    draw_point_3d(0.0f, 0.0f, 20.0f, 2.0f, 0x7F00FF00);
    EXPECT_EQ(frame.at(80, 60), 0xFF0000u);  // behind the first point
    // Radius 2 at depth 20 gives 2 x 80 / 20 = 8 pixels, so column 87 is covered and 89 is not.
    EXPECT_EQ(frame.at(87, 60), 0x00FF00u);
    EXPECT_EQ(frame.at(89, 60), 0u);
    draw_point_3d(0.0f, 0.0f, -5.0f, 1.0f, 0x7FFFFFFF);  // behind the camera
    draw_point_3d(NAN, 0.0f, 5.0f, 1.0f, 0x7FFFFFFF);
    draw_point_3d(1e30f, 0.0f, 5.0f, 1.0f, 0x7FFFFFFF);
    // A radius of 1 at depth 5 would cover 16 pixels to each side, so a wrongly centred point
    // would overwrite this one.
    EXPECT_EQ(frame.at(87, 60), 0x00FF00u);
}

TEST_F(DrawSpriteTest, ProjectedSquaresAndTheirLimits)
{
    look_from_origin();
    int32_t l, t, r, b;
    project_square(0.0f, 0.0f, 10.0f, &l, &t, &r, &b);
    // Half-size 1.5 at depth 10 with focal length 80: 12 pixels.
    EXPECT_EQ(l, 68);
    EXPECT_EQ(t, 48);
    EXPECT_EQ(r, 92);
    EXPECT_EQ(b, 72);
    // Depth 1 is the nearest accepted; a nearer, negative or NaN position sets all four outputs to
    // -1.
    const float near_points[][3] = {{0, 0, 0.99f}, {0, 0, -10}, {NAN, 0, 10}};
    for (const auto& p : near_points) {
        project_square(p[0], p[1], p[2], &l, &t, &r, &b);
        EXPECT_EQ(l, -1);
        EXPECT_EQ(t, -1);
        EXPECT_EQ(r, -1);
        EXPECT_EQ(b, -1);
    }
    project_square(0.0f, 0.0f, 1.0f, &l, &t, &r, &b);
    // Half-size 1.5 x 80 / 1 = 120 gives -40: edges are not clipped to the frame, so a negative
    // edge alone does not mean failure.
    EXPECT_EQ(l, 80 - 120);
}

TEST_F(DrawSpriteTest, CellBoxDrawsItsEdgesClipped)
{
    load_test_map(make_map_stream([](int, int) { return solid_bits(40, 64); }, [](int, int, int) { return 0x7F404040u; }));
    // Looking down at the cell on the ground below the camera.
    const float pos[3] = {256.5f, 256.5f, 36.5f};
    const float right[3] = {1, 0, 0}, down[3] = {0, 1, 0}, forward[3] = {0, 0, 1};
    set_camera(pos, right, down, forward, 80, 60, 80);
    render_view();
    draw_cell_box(0xFF00FF, 256, 256, 39);
    // The cell's top face at depth 2.5: its edges 16 pixels from the centre.
    EXPECT_EQ(frame.at(80 - 16, 60), 0xFF00FFu);
    EXPECT_EQ(frame.at(80 + 16, 60), 0xFF00FFu);
    // The centre keeps the ground's colour, as the box is an outline and not a filled face.
    EXPECT_NE(frame.at(80, 60), 0xFF00FFu);
    // Cells around and behind the camera clip without harm.
    draw_cell_box(0x00FFFF, 256, 256, 36);
    draw_cell_box(0x00FFFF, 256, 256, 20);
    // One past INT32_MAX does not fit an int32_t, so this covers cell corners at the ends of the
    // range. The call passes by returning; no pixel is checked.
    draw_cell_box(0x00FFFF, INT32_MAX, INT32_MIN, 0);
}

}  // namespace
