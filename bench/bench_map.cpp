// bench-libs: server_lib
// Figures for the map: load and set-up, save, edits with their floating-piece
// search, the start-up sweep, landscape generation and the transfer's zlib
// compression. Prints milliseconds; never fails on a time.
#include "engine/map/column_edit.h"
#include "engine/map/floating_pieces.h"
#include "engine/map/map_stream.h"
#include "engine/map/voxel_storage.h"
#include "server/floating_removal.h"
#include "server/landscape.h"
#include "server/tick_loop.h"
#include "engine/map/sprite.h"
#include "shared/map_edits.h"
#include "shared/map_setup.h"
#include "shared/random.h"

#include <zlib.h>

#include <algorithm>
#include <ctime>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

// Times the map code step by step on one global map, so the order of the steps in main matters:
// each finds the map as the last load or edit left it. The generated landscape is first copied out
// as a stream, which then serves the loading, compression and sweep figures. Later figures use a
// handmade map with a roof on one pillar, reloaded before each run because the edits destroy it.
// Each figure goes through measure, which keeps preparation out of the timed part, and then print.
static double now_ms()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Figure {
    double median, worst;
};

// Calls setup before every run, outside the timed part, so work can start from a fresh state each
// time. At least one run is needed. The median is the entry at half the count: index 1 of 3 runs,
// index 1000 of 2001.
static Figure measure(int runs, const std::function<void()>& setup, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; i++) {
        setup();
        double t0 = now_ms();
        work();
        times.push_back(now_ms() - t0);
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.back()};
}

static void print(const char* what, Figure f)
{
    printf("%-58s median %9.3f ms   max %9.3f ms\n", what, f.median, f.worst);
    fflush(stdout);
}

// Takes the size first, because the copy goes into a buffer the caller must provide.
static std::vector<uint8_t> current_stream()
{
    std::vector<uint8_t> out(get_map_stream_size());
    copy_map_stream(out.data(), out.size());
    return out;
}

// Solid ground at 50..63 and a 256 x 256 roof at z 20..21 whose only
// support is one pillar at its centre.
static std::vector<uint8_t> overhang_map()
{
    std::vector<uint8_t> out;
    for (int y = 0; y < 512; y++)
        for (int x = 0; x < 512; x++) {
            bool roof = x >= 128 && x < 384 && y >= 128 && y < 384;
            // The pillar column also lies within the roof's square, so it has to be tested before
            // the roof.
            bool pillar = x == 256 && y == 256;
            if (pillar) {
                // A first byte of 0 marks the column's last span. Its coloured top is z 20..21
                // with one four-byte colour for each, and everything below is solid, which joins
                // the roof to the ground.
                const uint8_t column[] = {0, 20, 21, 0, 1, 2, 3, 0x7F, 1, 2, 3, 0x7F};
                out.insert(out.end(), column, column + sizeof column);
                continue;
            }
            if (roof) {
                // The first byte, 3, is the span's length in four-byte words: one header and two
                // colours. The second span's fourth byte says that air starts at 22, so the column
                // is solid at 20..21, open at 22..49 and solid again from 50.
                const uint8_t column[] = {3, 20, 21, 0, 1, 2, 3, 0x7F, 1, 2, 3, 0x7F,
                                          0, 50, 50, 22, 1, 2, 3, 0x7F};
                out.insert(out.end(), column, column + sizeof column);
                continue;
            }
            const uint8_t column[] = {0, 50, 50, 0, 1, 2, 3, 0x7F};
            out.insert(out.end(), column, column + sizeof column);
        }
    return out;
}

int main()
{
    // The fixed seed gives the same landscape every run, and the last run leaves it in place for
    // current_stream.
    Figure gen = measure(3, [] {}, [] { generate_landscape(20240601); });
    print("generate_landscape", gen);
    std::vector<uint8_t> stream = current_stream();
    printf("generated map stream: %zu bytes\n", stream.size());

    print("load_map_stream (validate + place + set-up)", measure(10, [] {}, [&] {
              load_map_stream(stream.data(), stream.size());
          }));
    print("validate_map_stream alone", measure(10, [] {}, [&] {
              validate_map_stream(stream.data(), stream.size(), nullptr);
          }));
    print("save_map_columns to a file", measure(5, [] {}, [] {
              save_map_columns(fopen("bench_map_save.vxl", "wb"));
          }));
    remove("bench_map_save.vxl");

    // compressBound gives the largest size compress2 can need for this input, so the output always
    // fits.
    std::vector<uint8_t> packed(compressBound(stream.size()));
    uLongf packed_size = 0;
    print("compress2 of the map stream, default level", measure(3, [] {}, [&] {
              // compress2 reads this as the room available and overwrites it with the size it
              // produced, so it must be set again before every run.
              packed_size = packed.size();
              compress2(packed.data(), &packed_size, stream.data(), stream.size(), Z_DEFAULT_COMPRESSION);
          }));
    printf("compressed map stream: %lu bytes\n", (unsigned long)packed_size);

    // Puts the generated landscape back before the sweep and the random edits.
    load_map_stream(stream.data(), stream.size());
    print("sweep_floating_pieces on the generated map", measure(5, [] {}, [] { sweep_floating_pieces(); }));

    // Destroys at random points of the generated surface, each with its search.
    seed_random(99);
    // There is no reload between runs, so the holes pile up, and the cube figure starts on the map
    // the single-block figure left behind.
    auto surface_edits = [](const char* what, void (*destroy)(int32_t, int32_t, int32_t)) {
        int x = 0, y = 0;
        print(what, measure(2001, [&] {
                  // Picks the point outside the timed part. The range 1 to 510 keeps a cube's
                  // neighbouring columns on the map.
                  x = 1 + next_random() % 510;
                  y = 1 + next_random() % 510;
              }, [&] {
                  // Byte 1 of a column is the z of its topmost coloured block, so the edit hits
                  // the surface. The limit of 61 keeps it off the lowest layers.
                  destroy(x, y, std::min(get_column_bytes((uint32_t)(y * 512 + x))[1], (uint8_t)61));
                  update_floating_pieces();
              }));
    };
    surface_edits("destroy_block + floating search, generated map", destroy_block);
    surface_edits("destroy_block_cube + floating search, generated map", destroy_block_cube);

    std::vector<uint8_t> roof = overhang_map();
    int corner = 0;
    print("roof on one pillar: cube far from the pillar + search", measure(50, [&] {
              load_map_stream(roof.data(), roof.size());
              corner++;
          }, [&] {
              // Over the 50 runs x goes from 131 to 180, far from the pillar at 256. The hole
              // stays inside the roof's edge at 128, so the search has to follow a large piece
              // that is still supported.
              destroy_block_cube(130 + corner % 100, 130, 20);
              update_floating_pieces();
          }));
    // Two cubes cut the pillar at z 29..34; the roof falls with the stub
    // that hangs from it.
    auto cut_pillar = [] {
        // Each cube reaches one block either way, so centres 30 and 33 clear z 29..31 and 32..34.
        // The seven pillar blocks at z 22..28 stay attached to the roof.
        destroy_block_cube(256, 256, 30);
        destroy_block_cube(256, 256, 33);
    };
    auto load_roof = [&] { load_map_stream(roof.data(), roof.size()); };
    // Times the whole job at once. The next three figures split it up, with each one's setup
    // repeating the earlier steps so that only its own step is timed.
    print("roof on one pillar: the tick that cuts it (edits, search, removal)", measure(9, load_roof, [&] {
              cut_pillar();
              run_server_tick(time(nullptr));
          }));
    print("  the two cube edits alone", measure(9, load_roof, cut_pillar));
    print("  find_floating_pieces alone", measure(9, [&] {
              load_roof();
              cut_pillar();
          }, [] { find_floating_pieces(); }));
    print("  remove_floating_pieces + purge alone", measure(9, [&] {
              load_roof();
              cut_pillar();
              // The search belongs in the setup here, because it fills the list of pieces that the
              // timed removal works through.
              find_floating_pieces();
          }, [] {
              remove_floating_pieces();
              purge_floating_pieces();
          }));
    // The client's share: the same search, and the piece taken off as a model.
    Sprite debris{};
    print("  the client's detach of the roof as a model", measure(9, [&] {
              load_roof();
              cut_pillar();
              find_floating_pieces();
          }, [&] {
              for (int i = floating_pieces.count - 1; i >= 0; i--) {
                  // Marked as handled before the purge below, which clears up the list.
                  floating_pieces.pieces[i].handled = 1;
                  // On success the model in debris belongs to the caller. It is freed at once,
                  // since debris is reused for the next piece, so the figure includes the freeing.
                  if (detach_floating_piece(i, &debris))
                      free_kv6_model(debris.model);
              }
              purge_floating_pieces();
          }));
    return 0;
}
