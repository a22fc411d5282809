#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

// Map set-up, sun shading and saving, the same in both programs. A map
// enters through load_map_stream (a file, the decompressed transfer, the
// generator's bytes): it is validated before it replaces the running map.

// Validates data as a map stream; a bad one is refused with its MapResult
// (map_stream.h) and the running map stays. A good one is placed in the
// pool and set up with setup_received_map.
int load_map_stream(const uint8_t* data, size_t size);

// Prepares the map that lies in voxel_pool from word 1: validates it
// (a refused map leaves the bottom layer alone in the storage), builds the
// column table, resets the allocator, installs get_earth_color, gives every
// coloured voxel its sun shade, seals the open sides of the border columns
// and empties the floating pieces. Returns a MapResult.
int setup_received_map();

// Shade 37..127 of voxel (x, y, z): light from above and from the -y side at
// 45 degrees; each solid voxel on that diagonal (wrapping in y) darkens it.
int compute_sun_shade(int32_t x, int32_t y, int32_t z);

// Gives every coloured voxel of column (x, y) its sun shade.
void shade_column(int32_t x, int32_t y);

// Writes the map as a stream, one write per column, and closes the file.
// Returns 1, or 0 when a write or the close failed (the file is closed in
// every case).
int save_map_columns(FILE* file);
