// bench-libs: test_support engine_client server_lib
// World view speed over a fixed camera path on a generated map, at the
// client's default and largest frames and at 1920x1080, with all cores and
// with 1, 2, 4 and 8 threads. Prints the median and worst frame time.
// Usage: bench_render_view [frames per segment, default 24] [threads] [width]
// (the last two pick one row of the table). Each row ends with a digest of
// every frame's pixels and depths, the same for every thread count, so a
// change to the renderer shows whether it draws exactly what it drew before.

#include "engine/map/map_query.h"
#include "engine/render/render_target.h"
#include "engine/render/render_view.h"
#include "server/landscape.h"
#include "shared/map_setup.h"
#include "tests/support/render_harness.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <string>
#include <vector>

namespace {

struct Pose {
    float pos[3];
    float yaw, pitch;  // pitch > 0 looks down
};

// Forward from yaw and pitch (z down), right kept horizontal.
void aim_camera(const Pose& p, int32_t w, int32_t h)
{
    float f[3] = {std::sin(p.yaw) * std::cos(p.pitch), -std::cos(p.yaw) * std::cos(p.pitch), std::sin(p.pitch)};
    float r[3] = {std::cos(p.yaw), std::sin(p.yaw), 0.0f};
    float d[3] = {f[1] * r[2] - f[2] * r[1], f[2] * r[0] - f[0] * r[2], f[0] * r[1] - f[1] * r[0]};
    set_camera(p.pos, r, d, f, (float)(w >> 1), (float)(h >> 1), (float)(w >> 1));
}

// Five segments: at ground level, looking along the ground, looking down,
// looking up, and from high above; each turns while it moves.
std::vector<Pose> make_camera_path(int32_t per_segment)
{
    std::vector<Pose> path;
    for (int32_t i = 0; i < per_segment; i++) {
        float s = (float)i / (float)per_segment;
        float x = 200.0f + 100.0f * s, y = 240.0f + 30.0f * s;
        float ground = (float)get_column_top_z((int32_t)x, (int32_t)y);
        float yaw = 6.2832f * s;
        path.push_back({{x, y, ground - 2.5f}, yaw, 0.05f});              // eye height, level
        path.push_back({{x, y, ground - 0.6f}, yaw + 1.0f, 0.0f});        // along the ground
        path.push_back({{x, y, ground - 6.0f}, yaw, 1.2f + 0.3f * s});    // looking down
        path.push_back({{x, y, ground - 2.5f}, yaw, -1.2f - 0.3f * s});   // looking up
        path.push_back({{x, y, -30.0f}, yaw, 0.5f + 0.8f * s});           // from high above
    }
    return path;
}

struct Figures {
    double median, worst;
    double segment_median[5];
    uint64_t digest;
};


Figures time_path(const std::vector<Pose>& path, int32_t w, int32_t h, int32_t threads)
{
    std::vector<uint32_t> pixels((size_t)w * (size_t)h);
    voxsetframebuffer(pixels.data(), w * 4, w, h);
    set_render_threads(threads);
    aim_camera(path[0], w, h);
    render_view();  // warm the buffers
    std::vector<double> ms, by_segment[5];
    uint64_t digest = FRAME_DIGEST_START;
    for (size_t i = 0; i < path.size(); i++) {
        aim_camera(path[i], w, h);
        auto t0 = std::chrono::steady_clock::now();
        render_view();
        auto t1 = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        by_segment[i % 5].push_back(ms.back());
        digest = add_frame_to_digest(digest);
    }
    std::sort(ms.begin(), ms.end());
    Figures f{ms[ms.size() / 2], ms.back(), {}, digest};
    for (int k = 0; k < 5; k++) {
        std::sort(by_segment[k].begin(), by_segment[k].end());
        f.segment_median[k] = by_segment[k][by_segment[k].size() / 2];
    }
    return f;
}

}  // namespace

int main(int argc, char** argv)
{
    int32_t per_segment = argc > 1 ? std::max(1, atoi(argv[1])) : 24;
    int32_t only_threads = argc > 2 ? atoi(argv[2]) : -1, only_width = argc > 3 ? atoi(argv[3]) : -1;
    generate_landscape(1234);
    setup_received_map();
    init_voxel_engine();
    set_render_shifts(64, 0, 32, 32, 16, 48);
    std::vector<Pose> path = make_camera_path(per_segment);
    const int32_t sizes[][2] = {{800, 600}, {1280, 960}, {1920, 1080}};
    const int32_t thread_counts[] = {0, 1, 2, 4, 8};
    printf("render_view over %zu frames of a camera path (%u cores)\n", path.size(),
           std::max(1u, std::thread::hardware_concurrency()));
    printf("%-10s %-8s %10s %10s   medians of: eye level, along ground, down, up, high above; digest\n",
           "frame", "threads", "median ms", "worst ms");
    for (const auto& size : sizes)
        for (int32_t threads : thread_counts) {
            if ((only_threads >= 0 && threads != only_threads) || (only_width >= 0 && size[0] != only_width))
                continue;
            Figures f = time_path(path, size[0], size[1], threads);
            char label[16];
            snprintf(label, sizeof label, "%dx%d", size[0], size[1]);
            printf("%-10s %-8s %10.2f %10.2f   %6.2f %6.2f %6.2f %6.2f %6.2f   %016llx\n", label,
                   threads ? std::to_string(threads).c_str() : "all", f.median, f.worst, f.segment_median[0],
                   f.segment_median[1], f.segment_median[2], f.segment_median[3], f.segment_median[4],
                   (unsigned long long)f.digest);
            fflush(stdout);
        }
    free_zbuffer();
    return 0;
}
