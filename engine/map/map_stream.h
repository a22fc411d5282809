#pragma once
#include <cstddef>
#include <cstdint>

// The outside form of the map (files, the transfer, the generator): the
// 262144 columns back to back in row order, y * 512 + x, no header.

enum MapResult {
    MAP_OK = 0,
    MAP_TRUNCATED = -1,  // the data ends before 262144 whole columns
    MAP_BAD_SLAB = -2,   // a slab field outside 0..63 or lengths that disagree
    MAP_TOO_LARGE = -3,  // more than the 16 MiB the pool holds from word 1
};

// A short English description of a MapResult for logs and messages.
const char* describe_map_result(int result);

// Checks that data holds 262144 well-formed columns; bytes after the last
// column are ignored. On MAP_OK, *used_bytes (when given) is the size of the
// columns. Reads nothing outside data[0..size).
int validate_map_stream(const uint8_t* data, size_t size, size_t* used_bytes);

// Validates the stream and, only when it is good, copies it into voxel_pool
// from word 1 and indexes it (column table, solid masks, allocator reset).
// A bad stream leaves the current map untouched.
int place_map_stream(const uint8_t* data, size_t size);

// Validates and indexes a map that already lies in voxel_pool from word 1
// (at most size bytes of it, capped at 16 MiB). On failure the storage holds
// the bottom layer only, so the pool is never read as a broken map.
int index_placed_map(size_t size);

// Size of the current map as a stream, and the stream itself: copies the
// columns in table order into out and returns the byte count, or 0 when
// capacity is too small (out may then hold a part of the stream). A map
// never needs more room than the pool's words.
size_t get_map_stream_size();
size_t copy_map_stream(uint8_t* out, size_t capacity);
