#include "engine/render/render_target.h"
#include "engine/render/render_view.h"
#include "tests/support/render_harness.h"

#include <gtest/gtest.h>

TEST(RenderFrames, SavesFramesOfTheGeneratedMap)
{
    load_generated_map(1234);
    init_voxel_engine();
    MemoryFrame frame = make_memory_frame(800, 600);
    ASSERT_EQ(voxsetframebuffer(frame.pixels.data(), 800 * 4, 800, 600), 0);
    const float pos[3] = {256.5f, 256.5f, 20.0f};
    const float right[3] = {1, 0, 0}, down[3] = {0, 0, 1}, fwd[3] = {0, -1, 0};
    set_camera(pos, right, down, fwd, 400, 300, 400);
    render_view();
    EXPECT_EQ(save_frame_png(frame, get_frame_folder() + "/level.png"), 0);
}
