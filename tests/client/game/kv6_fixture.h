#pragma once
// Model files for tests: solid boxes whose voxel (0, 0, 0) is pure black
// (the team colour goes there), voxel (1, 0, 0) red 1 (almost black, kept)
// and the rest grey 0x7F7F7F, with the pivot at (1.5, 1.5, 1.5).
#include <cstdint>
#include <string>
#include <vector>

#include "shared/model_sizes.h"
#include "tests/support/temp_folder.h"
#include "tools/assetgen/voxel_grid.h"

constexpr uint32_t KV6_FIXTURE_GREY = 0x7F7F7F;
constexpr uint32_t KV6_FIXTURE_ALMOST_BLACK = 0x010000;
constexpr float KV6_FIXTURE_PIVOT = 1.5f;

inline std::string make_kv6_box(int size_x, int size_y, int size_z)
{
    VoxelGrid grid = make_voxel_grid(size_x, size_y, size_z, KV6_FIXTURE_PIVOT, KV6_FIXTURE_PIVOT, KV6_FIXTURE_PIVOT);
    fill_box(&grid, 0, 0, 0, size_x - 1, size_y - 1, size_z - 1, KV6_FIXTURE_GREY);
    fill_box(&grid, 0, 0, 0, 0, 0, 0, 0);
    fill_box(&grid, 1, 0, 0, 1, 0, 0, KV6_FIXTURE_ALMOST_BLACK);
    std::vector<uint8_t> bytes = encode_kv6(grid);
    return std::string(bytes.begin(), bytes.end());
}

// The 17 model files in folder/kv6: the body parts of the sizes the client
// checks, every other model 3 x 3 x 3.
inline void write_kv6_models(const std::string& folder)
{
    for (const BodyPartSize& part : body_part_sizes)
        write_text_file(folder + "/kv6/" + part.name + ".kv6", make_kv6_box(part.size_x, part.size_y, part.size_z));
    for (const char* name :
         {"SPADE", "BLOCK", "SEMI", "SMG", "SHOTGUN", "GRENADE", "PLAYERDEAD", "INTEL", "CP", "TEAM", "TRACER"})
        write_text_file(folder + "/kv6/" + name + ".kv6", make_kv6_box(3, 3, 3));
}
