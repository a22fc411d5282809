#include "engine/map/sprite.h"
#include "engine/map/map_query.h"
#include "engine/render/draw_3d.h"
#include "engine/render/draw_sprite.h"
#include "engine/render/render_target.h"
#include "engine/render/render_view.h"
#include "tests/support/render_harness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

// Frames of the generated map for people to look at (saved under
// build/frames), checked for what must be in them.

namespace {

constexpr uint32_t TEAM_BLUE = 0x0000C4, TEAM_GREEN = 0x00C400;

struct RenderFramesTest : testing::Test {
    float eye[3];
    CameraAxes axes;
    // On the highest column near the middle of the map, looking towards
    // the middle and a little down.
    void SetUp() override
    {
        load_generated_map(1234);
        init_voxel_engine();
        set_render_shifts(64, 0, 32, 32, 16, 48);
        int best_x = 256, best_y = 256;
        for (int y = 200; y < 312; y++)
            for (int x = 200; x < 312; x++)
                if (get_column_top_z(x, y) < get_column_top_z(best_x, best_y))
                    best_x = x, best_y = y;
        eye[0] = best_x + 0.5f;
        eye[1] = best_y + 0.5f;
        eye[2] = (float)get_column_top_z(best_x, best_y) - 2.5f;
        float yaw = std::atan2(256.0f - eye[0], -(256.0f - eye[1]));
        axes = make_camera_axes(yaw, 0.25f, 0.0f);
    }
    // A point on the ground ahead and to the side.
    void ground_point(float ahead, float side, float out[3]) const
    {
        out[0] = eye[0] + axes.forward[0] * ahead + axes.right[0] * side;
        out[1] = eye[1] + axes.forward[1] * ahead + axes.right[1] * side;
        out[2] = (float)get_column_top_z((int)out[0], (int)out[1]);
    }
};

TEST_F(RenderFramesTest, SavesTheWorldViewAndReadsItBack)
{
    MemoryFrame frame = make_memory_frame(800, 600);
    aim_at_frame(&frame, eye, axes);
    render_view();
    std::string path = get_frame_folder() + "/world_view.png";
    ASSERT_EQ(save_frame_png(frame, path), 0);
    MemoryFrame back;
    ASSERT_EQ(load_frame_png(path, &back), 0);
    EXPECT_EQ(back.width, 800);
    EXPECT_EQ(back.height, 600);
    EXPECT_EQ(back.pixels, frame.pixels);
}

TEST_F(RenderFramesTest, SavesFiguresObjectsAndTheViewModel)
{
    std::unique_ptr<Kv6Model> owned[] = {
        std::unique_ptr<Kv6Model>(load_generated_model("PLAYERHEAD", TEAM_BLUE)),
        std::unique_ptr<Kv6Model>(load_generated_model("PLAYERTORSO", TEAM_BLUE)),
        std::unique_ptr<Kv6Model>(load_generated_model("PLAYERARMS", TEAM_BLUE)),
        std::unique_ptr<Kv6Model>(load_generated_model("PLAYERLEG", TEAM_BLUE)),
        std::unique_ptr<Kv6Model>(load_generated_model("SEMI", TEAM_BLUE)),
        std::unique_ptr<Kv6Model>(load_generated_model("INTEL", TEAM_GREEN)),
        std::unique_ptr<Kv6Model>(load_generated_model("CP", TEAM_GREEN)),
        std::unique_ptr<Kv6Model>(load_generated_model("SEMI")),
    };
    for (const auto& m : owned)
        ASSERT_NE(m, nullptr);
    // The held rifle sits in the hand: its pivot moved as the client does.
    owned[4]->pivot_x += 6.0f;
    owned[4]->pivot_y -= 18.0f;
    FigureModels figure{owned[0].get(), owned[1].get(), owned[2].get(), owned[3].get(), owned[4].get(),
                        owned[5].get()};

    MemoryFrame frame = make_memory_frame(800, 600);
    aim_at_frame(&frame, eye, axes);
    render_view();
    // Three players ahead, turned variously, at 6, 10 and 16 units.
    const float distances[] = {6.0f, 10.0f, 16.0f};
    const float yaw = std::atan2(axes.forward[0], -axes.forward[1]);
    for (int i = 0; i < 3; i++) {
        float at[3];
        ground_point(distances[i], (float)(i - 1) * 2.0f, at);
        at[2] -= 2.25f;  // the eye above the feet
        Sprite parts[7];
        place_figure(at, yaw + 3.1416f + 0.8f * (float)(i - 1), figure, parts);
        for (const Sprite& part : parts)
            draw_sprite(&part, 1, nullptr);
    }
    // A territory marker standing on the ground, and a burst of particles.
    Sprite cp{};
    cp.model = owned[6].get();
    ground_point(12.0f, 6.0f, cp.position);
    cp.axis_x[0] = cp.axis_y[1] = cp.axis_z[2] = 0.3f;
    EXPECT_EQ(is_sprite_visible(&cp), 1);
    draw_sprite(&cp, 1, nullptr);
    float spark[3];
    ground_point(8.0f, -3.0f, spark);
    for (int i = 0; i < 8; i++)
        draw_point_3d(spark[0] + 0.2f * (float)(i % 3), spark[1], spark[2] - 0.3f * (float)i, 0.1f, 0xFF7F0000);
    float cell[3];
    ground_point(4.0f, 1.0f, cell);
    draw_cell_box(0xFFFF00, (int)cell[0], (int)cell[1], (int)cell[2] - 1);

    // The first-person rifle in the view camera, lit along the look.
    const float origin[3] = {0, 0, 0}, r[3] = {1, 0, 0}, d[3] = {0, 1, 0}, f[3] = {0, 0, 1};
    set_camera(origin, r, d, f, 400, 300, 400);
    Sprite view{};
    view.model = owned[7].get();
    view.position[0] = 0.05f;
    view.position[1] = 0.06f;
    view.position[2] = 0.1f;
    view.axis_x[0] = -0.005f;
    view.axis_y[2] = 0.005f;
    view.axis_z[1] = 0.005f;
    draw_sprite(&view, 0, axes.forward);

    ASSERT_EQ(save_frame_png(frame, get_frame_folder() + "/figures_and_view_model.png"), 0);
    // The uniforms show the halved team colour, shaded; the rifle covers
    // the lower right.
    int blue = 0;
    for (uint32_t p : frame.pixels)
        blue += (p & 255) > 40 && (p >> 8 & 255) < 20 && (p >> 16) < 20;
    EXPECT_GT(blue, 100);
    EXPECT_LT(get_frame_target()->depth[520 * 800 + 560], 0.2f);
}

}  // namespace
