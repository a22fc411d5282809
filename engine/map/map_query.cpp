/*
 * Answers questions about single cells and columns of the map. Solidity, column top and floor come
 * from column_solid_mask, where bit z is set for a solid voxel. Colour queries go through
 * locate_voxel, which checks that mask first and then walks the column's slabs in voxel_pool, so
 * mask and slabs must describe the same map.
 */
#include "engine/map/map_query.h"

#include "engine/map/voxel_storage.h"

#include <bit>

static inline bool in_map(int32_t x, int32_t y)
{
    // The unsigned cast turns a negative coordinate into a huge one, so one comparison rejects
    // both ends.
    return (uint32_t)x < MAP_SIZE && (uint32_t)y < MAP_SIZE;
}

static inline int mask_bit(uint32_t column, int32_t z)
{
    return (int)(column_solid_mask[column] >> z & 1);
}

int is_voxel_solid(int32_t x, int32_t y, int32_t z)
{
    if (z < 0)
        return 0;
    if (z > 63)
        return 1;
    if (z == 63)
        z = 62;
    return mask_bit((uint32_t)(y & 511) * MAP_SIZE + (uint32_t)(x & 511), z);
}

int is_voxel_solid_bounded(int32_t x, int32_t y, int32_t z)
{
    if (!in_map(x, y) || z < 0)
        return 0;
    if (z > 63)
        return 1;
    return mask_bit((uint32_t)y * MAP_SIZE + (uint32_t)x, z);
}

int is_point_solid(float x, float y, float z)
{
    // Written as negated ranges so that NaN, which fails every comparison, lands in the solid
    // branch.
    if (!(x >= 0.0f && x < 512.0f) || !(y >= 0.0f && y < 512.0f))
        return 1;
    if (z < 0.0f)
        return 0;
    if (!(z < 64.0f))
        return 1;
    int zi = (int)z;
    if (zi == 63)
        zi = 62;
    return mask_bit((uint32_t)y * MAP_SIZE + (uint32_t)x, zi);
}

// Locates the colour word of (x, y, z). Returns the kind; for a coloured
// voxel *word is its index in voxel_pool, for a hidden one the index of the
// colour that stands in for it (0 when none).
static int locate_voxel(int32_t x, int32_t y, int32_t z, uint32_t* word)
{
    if (!in_map(x, y) || (uint32_t)z > 63)
        return VOXEL_AIR;
    uint32_t column = (uint32_t)y * MAP_SIZE + (uint32_t)x;
    if (!mask_bit(column, z))
        return VOXEL_AIR;
    uint32_t slab = column_table[column];
    for (;;) {
        const uint8_t* s = reinterpret_cast<const uint8_t*>(&voxel_pool[slab]);
        int top = s[1], bottom = s[2];
        uint32_t next = slab + s[0];
        if (s[0] != 0) {
            // Byte 3 of the next slab is the z where the air gap above it starts; a solid z at or
            // past it belongs to that slab or a later one.
            int air = reinterpret_cast<const uint8_t*>(&voxel_pool[next])[3];
            if (z >= air) {
                slab = next;
                continue;
            }
        }
        // z lies in this slab's solid part.
        if (z <= bottom) {
            *word = slab + 1 + (uint32_t)(z - top);
            return VOXEL_COLORED;
        }
        if (s[0] != 0) {
            // Words left in the slab after its header and top run are underside colours, stored
            // just before the next slab. With top 10, bottom 12, length 6 and next air 20,
            // underside is 2: z 18 and 19 are coloured, while 13 to 17 are hidden and borrow the
            // colour of z 12 at slab + 3.
            int underside = s[0] - (bottom - top + 2);
            int air = reinterpret_cast<const uint8_t*>(&voxel_pool[next])[3];
            if (z >= air - underside) {
                *word = next - (uint32_t)(air - z);
                return VOXEL_COLORED;
            }
            // bottom is top - 1 when the top run is empty; the first underside colour then stands
            // in. Index 0 can mean "none" because columns are placed from word 1.
            if (bottom >= top)
                *word = slab + 1 + (uint32_t)(bottom - top);
            else
                *word = underside ? next - (uint32_t)underside : 0;
        } else {
            *word = bottom >= top ? slab + 1 + (uint32_t)(bottom - top) : 0;
        }
        return VOXEL_HIDDEN;
    }
}

int get_voxel_kind(int32_t x, int32_t y, int32_t z)
{
    uint32_t word = 0;
    return locate_voxel(x, y, z, &word);
}

int get_voxel_color(int32_t x, int32_t y, int32_t z, uint32_t* color)
{
    uint32_t word = 0;
    int kind = locate_voxel(x, y, z, &word);
    if (kind == VOXEL_AIR)
        return 0;
    *color = word ? voxel_pool[word] : 0;
    return 1;
}

int get_stored_color(int32_t x, int32_t y, int32_t z, uint32_t* color)
{
    uint32_t word = 0;
    if (locate_voxel(x, y, z, &word) != VOXEL_COLORED)
        return 0;
    *color = voxel_pool[word];
    return 1;
}

int set_stored_color(int32_t x, int32_t y, int32_t z, uint32_t color)
{
    uint32_t word = 0;
    if (locate_voxel(x, y, z, &word) != VOXEL_COLORED)
        return 0;
    voxel_pool[word] = color;
    // Counted only after a real write; the solid mask stays as it is because a recolour moves no
    // voxel.
    map_revision++;
    return 1;
}

int get_column_top_z(int32_t x, int32_t y)
{
    // z grows downward, so the lowest set bit is the highest voxel.
    return std::countr_zero(column_solid_mask[(uint32_t)(y & 511) * MAP_SIZE + (uint32_t)(x & 511)]);
}

int get_floor_z(int32_t x, int32_t y, int32_t z)
{
    if (z < 0)
        z = 0;
    if (z > 63)
        return 63;
    // The shift drops the voxels above z, and the clamps before it keep the count within 0..63.
    // With z 10 and the next solid at 40, the lowest bit left is 30, giving 40.
    uint64_t below = column_solid_mask[(uint32_t)(y & 511) * MAP_SIZE + (uint32_t)(x & 511)] >> z;
    return z + std::countr_zero(below);
}
