#pragma once
#include <cstdint>
#include <vector>

// A model being built from boxes: every cell empty or of one colour.
struct VoxelGrid {
    int32_t size_x = 0, size_y = 0, size_z = 0;
    float pivot_x = 0, pivot_y = 0, pivot_z = 0;
    std::vector<int64_t> cells;  // -1 empty, else 0x00RRGGBB

    int64_t at(int32_t x, int32_t y, int32_t z) const;
};

VoxelGrid make_voxel_grid(int32_t size_x, int32_t size_y, int32_t size_z, float pivot_x, float pivot_y,
                          float pivot_z);

// Colours the cells x0..x1, y0..y1, z0..z1 (inclusive), clipped to the grid.
void fill_box(VoxelGrid* grid, int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1, int32_t z1,
              uint32_t color);

// Empties the same kind of box.
void clear_box(VoxelGrid* grid, int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1, int32_t z1);

// The model file of the grid: only the voxels with an open face, column by
// column (x outer, then y, each from the top down), with their open faces
// as face bits (1 -x, 2 +x, 4 -y, 8 +y, 16 -z, 32 +z) and normal index 0.
std::vector<uint8_t> encode_kv6(const VoxelGrid& grid);
