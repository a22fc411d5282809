#pragma once
#include <cstdint>
#include <functional>
#include <vector>

// Map streams built in code for tests. solid(x, y) gives a column's solidity
// as bit z of a uint64; layer 63 is always added. Every run above a gap is
// coloured whole, the last run on its top two voxels and down to its lowest
// voxel with an open face (color(x, y, z)); the voxels below are hidden.
using ColumnShape = std::function<uint64_t(int x, int y)>;
using ColumnColor = std::function<uint32_t(int x, int y, int z)>;

std::vector<uint8_t> make_map_stream(const ColumnShape& solid, const ColumnColor& color);

// One column as a stream fragment, same rule without neighbours (the last
// run coloured on its top two voxels).
std::vector<uint8_t> make_column_bytes(uint64_t solid, const std::function<uint32_t(int z)>& color);

// Every column one slab: colour words for top..bottom, hidden below.
std::vector<uint8_t> make_slab_map(int top, int bottom, uint32_t color);

// Solidity bits z_lo..z_hi-1.
uint64_t solid_bits(int z_lo, int z_hi);

// Places the stream and sets it up; fails the test on a refused map.
void load_test_map(const std::vector<uint8_t>& stream);

// Fails the test at the first solid voxel of the columns x0..x1-1, y0..y1-1
// that has an open face and no colour.
void expect_exposed_voxels_coloured(int x0, int x1, int y0, int y1);

// One edit that takes z out of the columns x_lo..x_hi-1 of row y and leaves
// its piece candidates, as one wide cut would.
void cut_row_layer(int x_lo, int x_hi, int y, int z);
