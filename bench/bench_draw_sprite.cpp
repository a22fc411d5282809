// bench-libs: test_support engine_client server_lib
// Model drawing speed: 31 players of seven sprites each (217 body-part
// sprites) and 128 objects around the camera on a generated map, drawn
// after the world view, at 1280x960. Prints the median and worst time of
// the sprite drawing per frame over a turning camera.
// Usage: bench_draw_sprite [frames, default 60]

#include "engine/map/map_query.h"
#include "engine/map/sprite.h"
#include "engine/render/draw_sprite.h"
#include "engine/render/render_target.h"
#include "engine/render/render_view.h"
#include "tests/support/render_harness.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

// Builds one fixed scene of sprites and draws it again and again from a camera that turns in
// place. Each frame is drawn twice: first with the sprite loop timed, then untimed with other
// draw_sprite arguments. Both pictures go into one digest, so two runs with the same frame count
// can be compared for equal output as well as speed. The models are loaded first and freed last,
// because the sprites only point to them.
int main(int argc, char** argv)
{
    // At least one frame is needed, since the median and the worst time are read from a list that
    // must not be empty.
    int frames = argc > 1 ? std::max(1, atoi(argv[1])) : 60;
    load_generated_map(1234);
    init_voxel_engine();
    set_render_shifts(64, 0, 32, 32, 16, 48);
    const char* stems[] = {"PLAYERHEAD", "PLAYERTORSO", "PLAYERARMS", "PLAYERLEG", "SEMI", "INTEL", "CP", "GRENADE",
                           "TRACER", "BLOCK"};
    std::vector<Kv6Model*> models;
    for (const char* stem : stems) {
        models.push_back(load_generated_model(stem, 0x0000C4));
        if (!models.back()) {
            fprintf(stderr, "bench_draw_sprite: cannot load %s (build the assets first)\n", stem);
            return 1;
        }
    }
    // The figure below holds pointers to the models, so this pivot shift applies to the SEMI part
    // of all 31 players.
    models[4]->pivot_x += 6.0f;
    models[4]->pivot_y -= 18.0f;
    FigureModels figure{models[0], models[1], models[2], models[3], models[4], models[5]};

    // Z grows downwards, so subtracting 2.5 puts the eye above the ground.
    const float eye[3] = {256.5f, 256.5f, (float)get_column_top_z(256, 256) - 2.5f};
    // Players on rings 4 to 64 units away, objects between them.
    std::vector<Sprite> sprites;
    for (int i = 0; i < 31; i++) {
        // The angle step of about 137.5 degrees spreads the players all round the eye instead of
        // lining them up. Distances run from 4 to 4 + 2 * 30 = 64.
        float angle = (float)i * 2.39996f, distance = 4.0f + 2.0f * (float)i;
        float at[3] = {eye[0] + std::sin(angle) * distance, eye[1] - std::cos(angle) * distance, 0.0f};
        at[2] = (float)get_column_top_z((int)at[0], (int)at[1]) - 2.25f;
        Sprite parts[7];
        place_figure(at, angle + 3.0f, figure, parts);
        sprites.insert(sprites.end(), parts, parts + 7);
    }
    for (int i = 0; i < 128; i++) {
        // The farthest object is 3 + 0.9 * 127 = 117.3 units away, which keeps every position well
        // inside the 512 x 512 map.
        float angle = (float)i * 1.1f, distance = 3.0f + 0.9f * (float)i;
        Sprite s{};
        // Cycles through the last four stems, CP, GRENADE, TRACER and BLOCK, so the order of the
        // list above matters.
        s.model = models[6 + i % 4];
        float scale = i % 4 == 0 ? 0.3f : i % 4 == 3 ? 0.1f : 0.05f;
        s.position[0] = eye[0] + std::sin(angle) * distance;
        s.position[1] = eye[1] - std::cos(angle) * distance;
        // The CP model is placed at the ground's top, the others one unit above it.
        s.position[2] = (float)get_column_top_z((int)s.position[0], (int)s.position[1]) - (i % 4 == 0 ? 0.0f : 1.0f);
        s.axis_x[0] = s.axis_y[1] = s.axis_z[2] = scale;
        sprites.push_back(s);
    }
    MemoryFrame frame = make_memory_frame(1280, 960);
    std::vector<double> ms;
    uint64_t digest = FRAME_DIGEST_START;
    const float light[3] = {0.3f, -0.5f, 0.8f};
    for (int f = 0; f < frames; f++) {
        // The frames share one full turn: with 60 of them the camera moves 6 degrees each time.
        aim_at_frame(&frame, eye, make_camera_axes(6.2832f * (float)f / (float)frames, 0.1f, 0.0f));
        // Drawn before the clock starts, so the world is there for the sprites but its cost is not
        // counted.
        render_view();
        auto t0 = std::chrono::steady_clock::now();
        for (const Sprite& s : sprites)
            draw_sprite(&s, 1, nullptr);
        auto t1 = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        digest = add_frame_to_digest(digest);
        // Draws the world afresh, so the second set of sprites does not land on top of the first.
        render_view();
        for (const Sprite& s : sprites)
            draw_sprite(&s, 0, light);
        digest = add_frame_to_digest(digest);
    }
    std::sort(ms.begin(), ms.end());
    printf("draw_sprite: %zu sprites (217 body parts, 128 objects) per frame at 1280x960, %d frames\n",
           sprites.size(), frames);
    printf("median %.2f ms, worst %.2f ms, digest %016llx\n", ms[ms.size() / 2], ms.back(),
           (unsigned long long)digest);
    for (Kv6Model* m : models)
        free_kv6_model(m);
    free_zbuffer();
    return 0;
}
