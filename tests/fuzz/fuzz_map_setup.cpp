// fuzz-libs: game_shared
// Odd columns from outside inside an otherwise plain map: an accepted map
// must survive set-up, edits and the floating-piece passes and still
// serialise to a valid stream.
#include "engine/map/floating_pieces.h"
#include "engine/map/map_stream.h"
#include "engine/map/voxel_storage.h"
#include "shared/map_edits.h"
#include "shared/map_setup.h"

#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The bytes as the first columns of a map whose other columns are the
    // bottom layer, so that set-up and edits see the odd columns too.
    static std::vector<uint8_t> padded;
    padded.assign(data, data + size);
    const uint8_t bottom[8] = {0, 63, 63, 0, 0, 0, 0, 0};
    for (int i = 0; i < MAP_COLUMNS; i++)
        padded.insert(padded.end(), bottom, bottom + 8);
    if (load_map_stream(padded.data(), padded.size()) != MAP_OK)
        return 0;
    for (size_t i = 0; i + 3 < size && i < 64; i += 4) {
        int x = data[i] % 8, y = data[i + 1] % 8, z = data[i + 2] % 64;
        if (data[i + 3] & 1)
            build_block(x, y, z, 0x123456);
        else
            destroy_block_cube(x, y, z);
    }
    find_floating_pieces();
    for (int i = floating_pieces.count - 1; i >= 0; i--)
        detach_floating_piece(i, nullptr);
    purge_floating_pieces();
    std::vector<uint8_t> out(get_map_stream_size());
    copy_map_stream(out.data(), out.size());
    if (validate_map_stream(out.data(), out.size(), nullptr) != MAP_OK)
        abort();
    return 0;
}
