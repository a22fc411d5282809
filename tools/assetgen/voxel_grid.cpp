/*
 * Builds a model as a dense grid of cells and turns it into the bytes of a kv6 file. A new grid is
 * empty; boxes are then coloured or emptied in call order, a later box overriding an earlier one
 * where they overlap. Encoding reads the finished grid without changing it. Cells are laid out
 * with z varying fastest, then y, then x.
 */
#include "tools/assetgen/voxel_grid.h"

#include <algorithm>
#include <cstring>

VoxelGrid make_voxel_grid(int32_t size_x, int32_t size_y, int32_t size_z, float pivot_x, float pivot_y,
                          float pivot_z)
{
    VoxelGrid g;
    g.size_x = size_x;
    g.size_y = size_y;
    g.size_z = size_z;
    g.pivot_x = pivot_x;
    g.pivot_y = pivot_y;
    g.pivot_z = pivot_z;
    // The casts come before the multiplication so that the product is formed in size_t, not in 32
    // bits.
    g.cells.assign((size_t)size_x * (size_t)size_y * (size_t)size_z, -1);
    return g;
}

int64_t VoxelGrid::at(int32_t x, int32_t y, int32_t z) const
{
    // Outside the grid reads as empty, so encode_kv6 can ask for neighbours past the edge and gets
    // open faces there.
    if (x < 0 || y < 0 || z < 0 || x >= size_x || y >= size_y || z >= size_z)
        return -1;
    // In a 4x5x6 grid, cell (1, 2, 3) has index (1 * 5 + 2) * 6 + 3 = 45.
    return cells[((size_t)x * (size_t)size_y + (size_t)y) * (size_t)size_z + (size_t)z];
}

static void set_box(VoxelGrid* g, int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1, int32_t z1,
                    int64_t value)
{
    // Both ends are inclusive. With size 4, x from -2 to 1 touches 0 and 1; a box wholly outside
    // or with swapped ends touches nothing.
    for (int32_t x = std::max(x0, 0); x <= std::min(x1, g->size_x - 1); x++)
        for (int32_t y = std::max(y0, 0); y <= std::min(y1, g->size_y - 1); y++)
            for (int32_t z = std::max(z0, 0); z <= std::min(z1, g->size_z - 1); z++)
                g->cells[((size_t)x * (size_t)g->size_y + (size_t)y) * (size_t)g->size_z + (size_t)z] = value;
}

void fill_box(VoxelGrid* g, int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1, int32_t z1, uint32_t color)
{
    // Dropping the top byte keeps a colour from ever being negative, which would read as empty.
    set_box(g, x0, y0, z0, x1, y1, z1, color & 0xFFFFFF);
}

void clear_box(VoxelGrid* g, int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1, int32_t z1)
{
    set_box(g, x0, y0, z0, x1, y1, z1, -1);
}

static void put_bytes(std::vector<uint8_t>& out, const void* p, size_t n)
{
    const uint8_t* b = static_cast<const uint8_t*>(p);
    for (size_t i = 0; i < n; i++)
        out.push_back(b[i]);
}

static void put_i32(std::vector<uint8_t>& out, int32_t v)
{
    for (int i = 0; i < 4; i++)
        out.push_back((uint8_t)((uint32_t)v >> (8 * i)));
}

static void put_f32(std::vector<uint8_t>& out, float v)
{
    uint32_t bits;
    // Copies the bit pattern rather than converting the value: 1.0 becomes 0x3F800000, written as
    // 00 00 80 3F.
    memcpy(&bits, &v, sizeof bits);
    put_i32(out, (int32_t)bits);
}

std::vector<uint8_t> encode_kv6(const VoxelGrid& g)
{
    std::vector<uint8_t> voxels;
    std::vector<int32_t> slice_counts((size_t)g.size_x, 0);
    std::vector<uint16_t> column_counts((size_t)g.size_x * (size_t)g.size_y, 0);
    int32_t count = 0;
    // A stored voxel carries its z but not its x or y. Those follow from the slice and column
    // counts, so this loop order must match the order in which the counts are written.
    for (int32_t x = 0; x < g.size_x; x++)
        for (int32_t y = 0; y < g.size_y; y++)
            for (int32_t z = 0; z < g.size_z; z++) {
                int64_t c = g.at(x, y, z);
                if (c < 0)
                    continue;
                const int32_t n[6][3] = {{x - 1, y, z}, {x + 1, y, z}, {x, y - 1, z},
                                         {x, y + 1, z}, {x, y, z - 1}, {x, y, z + 1}};
                uint8_t open = 0;
                // Bit f belongs to neighbour n[f]. A lone voxel gets 63; one whose only filled
                // neighbour is at z - 1 gets 63 - 16 = 47.
                for (int f = 0; f < 6; f++)
                    if (g.at(n[f][0], n[f][1], n[f][2]) < 0)
                        open |= (uint8_t)(1 << f);
                // A fully enclosed voxel is left out of the counts too: a solid 3x3x3 cube stores
                // 26 voxels, not 27.
                if (!open)
                    continue;
                const uint8_t v[8] = {(uint8_t)c, (uint8_t)(c >> 8), (uint8_t)(c >> 16), 128,
                                      (uint8_t)z, (uint8_t)(z >> 8), open, 0};
                put_bytes(voxels, v, sizeof v);
                slice_counts[(size_t)x]++;
                column_counts[(size_t)x * (size_t)g.size_y + (size_t)y]++;
                count++;
            }
    std::vector<uint8_t> out;
    put_bytes(out, "Kvxl", 4);
    put_i32(out, g.size_x);
    put_i32(out, g.size_y);
    put_i32(out, g.size_z);
    put_f32(out, g.pivot_x);
    put_f32(out, g.pivot_y);
    put_f32(out, g.pivot_z);
    // The total is known only after the walk, which is why the voxels were gathered in a buffer of
    // their own.
    put_i32(out, count);
    put_bytes(out, voxels.data(), voxels.size());
    for (int32_t n : slice_counts)
        put_i32(out, n);
    for (uint16_t n : column_counts) {
        out.push_back((uint8_t)n);
        out.push_back((uint8_t)(n >> 8));
    }
    return out;
}
