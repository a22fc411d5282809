// bench-libs: test_support client_lib server_lib
// The whole game frame (render_game: world, 31 other players in view, 128
// world objects, 128 particles, the HUD and the minimap) on a generated
// map, at the client's default and largest frames, with all cores and with
// one thread. The view sweeps a little from side to side. Prints the median
// and the worst frame time, and how many players were on screen.
// Usage: bench_game_frame [frames, default 120]
// Run from anywhere: it works in the run folder (build/bin) beside it.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "client/presentation/game_frame.h"
#include "engine/platform/frame_buffer.h"
#include "engine/platform/window.h"
#include "engine/render/render_target.h"
#include "shared/player.h"
#include "tests/support/game_scene.h"

namespace {

struct Figures {
    double median, worst;
    int fewest_on_screen;
};

Figures time_frames(int32_t frames, int32_t threads)
{
    set_render_threads(threads);
    for (int i = 0; i < 5; i++)
        render_game(); // warm the buffers and the workers
    std::vector<double> ms;
    int fewest = MAX_PLAYERS;
    for (int32_t i = 0; i < frames; i++) {
        turn_scene_view(0.12f * std::sin(0.1f * (float)i));
        advance_game_scene(1.0 / 60.0);
        auto t0 = std::chrono::steady_clock::now();
        render_game();
        auto t1 = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        int on_screen = 0;
        for (int p = 1; p < MAX_PLAYERS; p++)
            on_screen += players[p].on_screen;
        fewest = std::min(fewest, on_screen);
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.back(), fewest};
}

// The run folder: build/bin beside build/bench.
std::string find_run_folder(const char* program)
{
    std::string path = program;
    size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    return folder + "/../bin";
}

} // namespace

int main(int argc, char** argv)
{
    const int32_t frames = argc > 1 ? std::max(1, atoi(argv[1])) : 120;
    setenv("SDL_VIDEODRIVER", "dummy", 0); // no window needs to show
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (chdir(find_run_folder(argv[0]).c_str()) != 0) {
        fprintf(stderr, "bench_game_frame: no run folder beside %s\n", argv[0]);
        return 1;
    }
    load_scene_assets();
    printf("render_game over %d frames: 31 other players, 128 world objects, 128 particles, HUD and minimap "
           "(%u cores)\n",
           frames, std::max(1u, std::thread::hardware_concurrency()));
    printf("%-10s %-8s %10s %10s %18s\n", "frame", "threads", "median ms", "worst ms", "players on screen");
    const int32_t sizes[][2] = {{800, 600}, {1280, 960}};
    for (const auto& size : sizes) {
        if (!create_main_window(size[0], size[1], 1) || initdirectdraw(size[0], size[1], 1) != 1) {
            fprintf(stderr, "bench_game_frame: no frame to draw in\n");
            return 1;
        }
        build_game_scene(1234, size[0], size[1]);
        for (int32_t threads : {0, 1}) {
            Figures f = time_frames(frames, threads);
            char label[16];
            snprintf(label, sizeof label, "%dx%d", size[0], size[1]);
            printf("%-10s %-8s %10.2f %10.2f %18d\n", label, threads ? "1" : "all", f.median, f.worst,
                   f.fewest_on_screen);
            fflush(stdout);
        }
        release_directdraw();
        destroy_main_window();
    }
    free_scene_assets();
    return 0;
}
