#include "engine/map/map_stream.h"

#include "engine/map/floating_pieces.h"
#include "engine/map/voxel_storage.h"

#include <cstring>

const char* describe_map_result(int result)
{
    switch (result) {
    case MAP_OK:
        return "map is valid";
    case MAP_TRUNCATED:
        return "map data ends before the last column";
    case MAP_BAD_SLAB:
        return "map data holds a malformed column";
    case MAP_TOO_LARGE:
        return "map data is larger than 16 MiB";
    default:
        return "unknown map error";
    }
}

// Validates one column at data[at..size); returns its size in bytes, or a
// negative MapResult.
static long validate_column(const uint8_t* data, size_t size, size_t at)
{
    size_t s = at;
    for (;;) {
        if (size - s < 4)
            return MAP_TRUNCATED;
        int length = data[s], top = data[s + 1], bottom = data[s + 2];
        if (top > 63 || bottom > 63 || bottom + 1 < top)
            return MAP_BAD_SLAB;
        int run_words = bottom - top + 2;
        if (length == 0) {
            if (size - s < (size_t)run_words * 4)
                return MAP_TRUNCATED;
            return (long)(s + (size_t)run_words * 4 - at);
        }
        if (length < run_words)
            return MAP_BAD_SLAB;
        int underside = length - run_words;
        size_t next = s + (size_t)length * 4;
        if (size < 4 || next > size - 4)
            return MAP_TRUNCATED;
        int air = data[next + 3], next_top = data[next + 1];
        // Underside colours lie below the top run and end just above the
        // next air gap, which ends at or above the next slab's top.
        if (!(bottom < air - underside && air <= next_top))
            return MAP_BAD_SLAB;
        s = next;
    }
}

int validate_map_stream(const uint8_t* data, size_t size, size_t* used_bytes)
{
    if (size > MAP_STREAM_MAX_BYTES)
        return MAP_TOO_LARGE;
    if (!data && size)
        return MAP_TRUNCATED;
    size_t at = 0;
    for (uint32_t i = 0; i < MAP_COLUMNS; i++) {
        long column = validate_column(data, size, at);
        if (column < 0)
            return (int)column;
        at += (size_t)column;
    }
    if (used_bytes)
        *used_bytes = at;
    return MAP_OK;
}

// Builds the column table and masks for a validated map at word 1.
static void index_columns(size_t used_bytes)
{
    uint32_t word = 1;
    for (uint32_t i = 0; i < MAP_COLUMNS; i++) {
        column_table[i] = word;
        column_solid_mask[i] = compute_column_mask(get_column_bytes(i));
        word += get_column_size(i) / 4;
    }
    reset_voxel_allocator(1 + (uint32_t)(used_bytes / 4));
    // The pieces and seeds refer to the map being replaced.
    clear_floating_pieces();
}

int place_map_stream(const uint8_t* data, size_t size)
{
    size_t used = 0;
    int result = validate_map_stream(data, size, &used);
    if (result != MAP_OK)
        return result;
    memmove(&voxel_pool[1], data, used);
    index_columns(used);
    return MAP_OK;
}

int index_placed_map(size_t size)
{
    if (size > MAP_STREAM_MAX_BYTES)
        size = MAP_STREAM_MAX_BYTES;
    size_t used = 0;
    int result = validate_map_stream(reinterpret_cast<const uint8_t*>(&voxel_pool[1]), size, &used);
    if (result != MAP_OK) {
        place_bottom_layer_map();
        clear_floating_pieces();
        return result;
    }
    index_columns(used);
    return MAP_OK;
}

size_t get_map_stream_size()
{
    size_t total = 0;
    for (uint32_t i = 0; i < MAP_COLUMNS; i++)
        total += get_column_size(i);
    return total;
}

size_t copy_map_stream(uint8_t* out, size_t capacity)
{
    // One walk over the slabs sizes and copies each column: most columns
    // are a few words, so a call per column would cost more than the copy.
    size_t at = 0;
    for (uint32_t i = 0; i < MAP_COLUMNS; i++) {
        const uint32_t* words = &voxel_pool[column_table[i]];
        uint32_t count = 0;
        while (reinterpret_cast<const uint8_t*>(&words[count])[0] != 0)
            count += reinterpret_cast<const uint8_t*>(&words[count])[0];
        const uint8_t* last = reinterpret_cast<const uint8_t*>(&words[count]);
        count += (uint32_t)(last[2] - last[1] + 2);
        if (count * 4 > capacity - at)
            return 0;
        uint8_t* to = out + at;
        for (uint32_t w = 0; w < count; w++)
            memcpy(to + w * 4, &words[w], 4);
        at += count * 4;
    }
    return at;
}
