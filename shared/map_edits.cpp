/*
 * Removes and builds blocks in the voxel map and supplies the colours for the voxels this exposes
 * or adds. A removal sets the shared edit_box, then remove_edit_box cuts that range from each
 * column, finishes the edits and collects piece candidates. Building edits one column directly and
 * collects none. Either way voxel_color_callback must be set before finish_column_edits, which
 * calls it.
 */
#include "shared/map_edits.h"

#include "engine/map/column_edit.h"
#include "engine/map/floating_pieces.h"
#include "shared/block_damage.h"
#include "shared/random.h"

#include <algorithm>

uint32_t current_block_color;
uint32_t block_color_seed;

static const uint32_t earth_palette[9] = {
    0x506050, 0x605848, 0x705040, 0x804838, 0x704030, 0x603828, 0x503020, 0x402818, 0x302010,
};

// Rounds down where plain division rounds towards zero: -1 gives -1 and -9 gives -2.
static int floor_div8(int v)
{
    return v >= 0 ? v / 8 : -((-v + 7) / 8);
}

// A triangle wave: 0..7 gives 4, 3, 2, 1, 0, 1, 2, 3, then repeats, for negative v as well.
static int abs_mod8_minus4(int v)
{
    int m = ((v % 8) + 8) % 8;
    return std::abs(m - 4);
}

uint32_t get_earth_color(int32_t* px, int32_t* py, int32_t* pz)
{
    int x = *px, y = *py, z = *pz;
    // Blends two neighbouring palette entries by depth; the clamp to 7 keeps i + 1 inside the
    // table. For z = 12, i is 1 and t is 4, so red lies halfway from 0x60 to 0x70, at 0x68.
    int i = std::clamp(z / 8, 0, 7), t = z - i * 8;
    if (z < 0 || z > 63)
        t = 0;
    uint32_t c0 = earth_palette[i], c1 = earth_palette[i + 1];
    int channel[3];
    for (int k = 0; k < 3; k++) {
        int shift = 16 - k * 8;
        int a = (int)(c0 >> shift & 0xFF), b = (int)(c1 >> shift & 0xFF);
        channel[k] = a + floor_div8((b - a) * t);
    }
    channel[0] += abs_mod8_minus4(x) * 4;
    channel[1] += abs_mod8_minus4(y) * 4;
    channel[2] += abs_mod8_minus4(z) * 4;
    int grain = next_random() % 8;
    uint32_t color = 0x3F000000u;
    for (int k = 0; k < 3; k++)
        color |= (uint32_t)std::min(channel[k] + grain, 255) << (16 - k * 8);
    return color;
}

uint32_t get_block_color(int32_t*, int32_t*, int32_t*)
{
    // The position plays no part: the result depends on the seed and the number of calls before.
    // The mask limits the change to the low three bits of each channel.
    block_color_seed = block_color_seed * 27584621u + 1u;
    return current_block_color ^ (block_color_seed & 0x070707u);
}

// Removes the z range of edit_box from its columns and queues the piece test.
static void remove_edit_box()
{
    voxel_color_callback = get_earth_color;
    for (int32_t y = edit_box.y_lo; y < edit_box.y_hi; y++)
        for (int32_t x = edit_box.x_lo; x < edit_box.x_hi; x++)
            remove_solid_run(begin_column_edit(x, y));
    finish_column_edits();
    collect_piece_candidates();
}

// Edits name a map cell; anything else (a corrupt or hostile coordinate)
// is ignored rather than clamped onto the map.
static bool is_map_cell(int32_t x, int32_t y, int32_t z)
{
    return (uint32_t)x < 512 && (uint32_t)y < 512 && (uint32_t)z < 64;
}

void destroy_block_cube(int32_t x, int32_t y, int32_t z)
{
    // A blast in the cell just above the map still cuts its top layer.
    if (!is_map_cell(x, y, z) && !(z == -1 && is_map_cell(x, y, 0)))
        return;
    // Upper bounds are exclusive. For z = -1 the range becomes 0 to 1, the top layer alone; for z
    // = 63 it is 62 to 62, so nothing is cut.
    edit_box = {std::max(x - 1, 0), std::min(x + 2, 512), std::max(y - 1, 0),
                std::min(y + 2, 512), std::max(z - 1, 0), std::min(z + 2, EDITABLE_DEPTH)};
    remove_edit_box();
}

void destroy_block_column(int32_t x, int32_t y, int32_t z)
{
    if (!is_map_cell(x, y, z))
        return;
    edit_box = {x, x + 1, y, y + 1, std::max(z - 1, 0), std::min(z + 2, EDITABLE_DEPTH)};
    remove_edit_box();
}

void destroy_block(int32_t x, int32_t y, int32_t z)
{
    if (!is_map_cell(x, y, z))
        return;
    edit_box = {x, x + 1, y, y + 1, z, z + 1};
    remove_edit_box();
}

void build_block(int32_t x, int32_t y, int32_t z, uint32_t color)
{
    if (!is_map_cell(x, y, z))
        return;
    current_block_color = color | 0x7F000000u;
    voxel_color_callback = get_block_color;
    forget_block_damage(x, y, z);
    insert_solid_run(begin_column_edit(x, y), z, z + 1);
    finish_column_edits();
}
