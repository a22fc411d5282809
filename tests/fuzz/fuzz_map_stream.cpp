// fuzz-libs: game_shared
// Map streams from outside: the validator must refuse or accept without
// reading past the data, and placing a refused stream keeps the running map.
#include "engine/map/map_stream.h"
#include "engine/map/voxel_storage.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A copy, so that a read past the data is caught.
    std::vector<uint8_t> raw(data, data + size);
    size_t used = 0;
    int result = validate_map_stream(raw.data(), raw.size(), &used);
    if (result == MAP_OK && used > raw.size())
        abort();
    uint32_t before = column_table[MAP_COLUMNS - 1];
    if (place_map_stream(raw.data(), raw.size()) != result)
        abort();
    if (result != MAP_OK && column_table[MAP_COLUMNS - 1] != before)
        abort();
    return 0;
}
