// bench-libs: client_lib test_support server_lib
// The cost of a menu frame's own work at 800x600 and 1920x1080 on a
// generated map: begin_menu_frame while the map changes every frame (it then
// draws the world for its depths each time) and while it stays (it keeps
// them); the weapon menu's three turning guns; and presenting a frame
// that changed against one already on screen (SDL's dummy driver unless
// another is chosen, so this shows the check's cost, not a display's).
// Prints the median and worst time of each over 120 frames.
// Usage: bench_menu_frame [frames, default 120]

#include "client/game/client_config.h"
#include "client/game/name_entry.h"
#include "engine/map/sprite.h"
#include "engine/map/voxel_storage.h"
#include "engine/platform/frame_buffer.h"
#include "engine/platform/window.h"
#include "engine/render/draw_sprite.h"
#include "engine/render/render_target.h"
#include "engine/render/rotate_axes.h"
#include "tests/support/render_harness.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

int frames = 120;

void report(const char* name, const std::function<void(int)>& body)
{
    std::vector<double> ms;
    body(0);  // warm the buffers
    for (int i = 1; i <= frames; i++) {
        auto t0 = std::chrono::steady_clock::now();
        body(i);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    printf("  %-44s %8.3f %8.3f\n", name, ms[ms.size() / 2], ms.back());
    fflush(stdout);
}

// The weapon menu's guns at game_time t, drawn as the menu draws them.
void draw_turning_guns(Kv6Model* const guns[3], float t)
{
    Sprite s{};
    const float axes[3][3] = {{-0.0005f, 0, 0}, {0, 0, 0.0005f}, {0, 0.0005f, 0}};
    std::copy(axes[0], axes[0] + 3, s.axis_x);
    std::copy(axes[1], axes[1] + 3, s.axis_y);
    std::copy(axes[2], axes[2] + 3, s.axis_z);
    rotate_axes(s.axis_x, s.axis_y, s.axis_z, t, 0, 0);
    const float xs[3] = {-0.017f, 0.017f, 0.0f};
    for (int i = 0; i < 3; i++) {
        s.position[0] = xs[i];
        s.position[1] = 0.015f;
        s.position[2] = 0.03f;
        s.model = guns[i];
        draw_sprite(&s, 0, nullptr);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    frames = argc > 1 ? std::max(1, atoi(argv[1])) : 120;
    if (!getenv("SDL_VIDEODRIVER"))
        setenv("SDL_VIDEODRIVER", "dummy", 1);
    load_generated_map(1234);
    init_voxel_engine();
    Kv6Model* guns[3] = {load_generated_model("SEMI"), load_generated_model("SHOTGUN"), load_generated_model("SMG")};
    if (!guns[0] || !guns[1] || !guns[2]) {
        fprintf(stderr, "bench_menu_frame: build the assets first\n");
        return 1;
    }
    printf("menu frame, %d frames: median ms, worst ms\n", frames);
    const int sizes[][2] = {{800, 600}, {1920, 1080}};
    for (const auto& size : sizes) {
        client_config.screen_width = size[0];
        client_config.screen_height = size[1];
        if (!create_main_window(size[0], size[1], 1) || initdirectdraw(size[0], size[1], 1) != 1) {
            fprintf(stderr, "bench_menu_frame: no window\n");
            return 1;
        }
        printf("%dx%d\n", size[0], size[1]);
        // A map that changes every frame makes the frame start draw the world
        // each time, as it always did before it kept the depths.
        report("begin_menu_frame, the map changing", [](int) {
            map_revision++;
            begin_menu_frame();
        });
        report("begin_menu_frame (depths kept)", [](int) { begin_menu_frame(); });
        report("weapon menu guns", [&](int i) {
            begin_menu_frame();
            draw_turning_guns(guns, (float)i / 60.0f);
        });
        uint32_t* pixels = nullptr;
        lock_frame_buffer(&pixels, nullptr);
        unlock_frame_buffer();
        report("present a changed frame", [pixels](int i) {
            pixels[0] = (uint32_t)i;
            present_frame();
        });
        report("present the frame on screen", [](int) { present_frame(); });
        release_directdraw();
        destroy_main_window();
    }
    free_zbuffer();
    return 0;
}
