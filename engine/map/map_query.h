#pragma once
#include <cstdint>

// Solidity outside the map, one rule per query:
//   is_voxel_solid          x and y wrap modulo 512; z < 0 air; z 63 is
//                           answered as z 62; z > 63 solid.
//   is_voxel_solid_bounded  x or y outside 0..511 air; z < 0 air; z > 63
//                           solid. The rule for colouring and drawing: the
//                           map's sides and the sky are open, below is solid.
//   is_point_solid          x or y outside [0, 512) solid (NaN too: the
//                           sides are walls); z < 0 air; z >= 64 or NaN
//                           solid; a point in layer 63 is answered for 62.
int is_voxel_solid(int32_t x, int32_t y, int32_t z);
int is_voxel_solid_bounded(int32_t x, int32_t y, int32_t z);
int is_point_solid(float x, float y, float z);

enum VoxelKind {
    VOXEL_AIR = 0,
    VOXEL_HIDDEN = 1,  // solid, inside the ground, without a colour word
    VOXEL_COLORED = 2,
};

// Colour lookups return values, never addresses into the pool, because an
// edit may move a column. A cell outside the map (any coordinate) is air.
int get_voxel_kind(int32_t x, int32_t y, int32_t z);

// 0 for air, else 1 with *color the voxel's colour word (blue, green, red,
// shade); a hidden voxel reports the colour of the surface above it in its
// solid run (or 0 when the run has none).
int get_voxel_color(int32_t x, int32_t y, int32_t z, uint32_t* color);

// 1 with *color only for a voxel that has its own colour word.
int get_stored_color(int32_t x, int32_t y, int32_t z, uint32_t* color);

// Rewrites a coloured voxel's colour word in place; 0 (and no change) for
// air and hidden voxels.
int set_stored_color(int32_t x, int32_t y, int32_t z, uint32_t color);

// z of the column's highest solid voxel (its first slab's top); x and y are
// taken modulo 512. Layer 63 is solid, so the result is 0..63.
int get_column_top_z(int32_t x, int32_t y);

// The first solid z at or below z in column (x, y), x and y modulo 512; z
// below 0 starts at 0. Layer 63 is solid, so the result is 0..63.
int get_floor_z(int32_t x, int32_t y, int32_t z);
