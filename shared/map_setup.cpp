/*
 * Makes a map ready for use and writes it back to a file. A map already placed in memory is
 * indexed, while a stream is placed from its bytes; if that succeeds, both go through the same
 * pass, which shades every column and seals the ones on the border. Shading and sealing walk the
 * same chain of slabs, in which the first byte gives the distance to the next slab in 4-byte units
 * and 0 marks the last.
 */
#include "shared/map_setup.h"

#include "engine/map/column_edit.h"
#include "engine/map/map_query.h"
#include "engine/map/map_stream.h"
#include "engine/map/voxel_storage.h"
#include "shared/map_edits.h"

#include <cstring>


// Darkening of the diagonal voxel k steps up and towards -y.
static int sun_shade_from_masks(int32_t x, int32_t y, int32_t z)
{
    // The nine steps take off 18, 16, down to 2, so a fully covered voxel ends at 127 - 90 = 37.
    // Steps above the map darken nothing.
    int shade = 127;
    for (int k = 1; k <= 9 && z - k >= 0; k++) {
        // y wraps round the map edge, so row 0 is shaded by row 511.
        uint32_t column = (uint32_t)((y - k) & 511) * MAP_SIZE + (uint32_t)x;
        // Below the map everything is solid.
        if (z - k > 63 || (column_solid_mask[column] >> (z - k) & 1))
            shade -= 20 - 2 * k;
    }
    return shade;
}

int compute_sun_shade(int32_t x, int32_t y, int32_t z)
{
    return sun_shade_from_masks(x & 511, y, z);
}

void shade_column(int32_t x, int32_t y)
{
    x &= 511;
    y &= 511;
    uint8_t* s = reinterpret_cast<uint8_t*>(&voxel_pool[column_table[(uint32_t)y * MAP_SIZE + (uint32_t)x]]);
    for (;;) {
        int top = s[1], bottom = s[2];
        for (int z = top; z <= bottom; z++)
            s[4 + (z - top) * 4 + 3] = (uint8_t)sun_shade_from_masks(x, y, z);
        if (s[0] == 0)
            return;
        uint8_t* next = s + s[0] * 4;
        // The slab length counts the header, the top colours and the underside colours, which sit
        // right before the next slab. Length 6 with top 10 and bottom 12 leaves 2; if next[3] is
        // 20, they are z 18 and 19.
        int underside = s[0] - (bottom - top + 2);
        int air = next[3];
        for (int i = 0; i < underside; i++)
            next[(i - underside) * 4 + 3] = (uint8_t)sun_shade_from_masks(x, y, air - underside + i);
        s = next;
    }
}

// Fills the open hidden stretches of a border column so that the map's
// outer walls show earth instead of holes; reads the slabs as placed.
static void seal_border_column(int32_t x, int32_t y)
{
    const uint8_t* s = get_column_bytes((uint32_t)y * MAP_SIZE + (uint32_t)x);
    int32_t runs[33][2];
    int count = 0;
    for (;;) {
        int top = s[1], bottom = s[2];
        // A slab without top colours has bottom below top, and its hidden stretch then starts at
        // top itself.
        int after_run = bottom >= top ? bottom + 1 : top;
        if (s[0] == 0) {
            if (after_run < 63)
                runs[count][0] = after_run, runs[count][1] = 63, count++;
            break;
        }
        const uint8_t* next = s + s[0] * 4;
        int underside_start = next[3] - (s[0] - (bottom - top + 2));
        if (underside_start <= 63 && underside_start > after_run)
            runs[count][0] = after_run, runs[count][1] = underside_start, count++;
        s = next;
    }
    if (count == 0)
        return;
    ColumnEdit* edit = begin_column_edit(x, y);
    for (int i = 0; i < count; i++)
        insert_solid_run(edit, runs[i][0], runs[i][1]);
    finish_column_edits();
}

// The set-up after the map was placed and indexed.
static void prepare_indexed_map()
{
    voxel_color_callback = get_earth_color;
    for (int32_t y = 0; y < MAP_SIZE; y++) {
        for (int32_t x = 0; x < MAP_SIZE; x++) {
            shade_column(x, y);
            if (x == 0 || x == MAP_SIZE - 1 || y == 0 || y == MAP_SIZE - 1)
                seal_border_column(x, y);
        }
    }
}

int setup_received_map()
{
    int result = index_placed_map(MAP_STREAM_MAX_BYTES);
    // Set before the result is tested, so the colour rule is in place even when indexing fails.
    voxel_color_callback = get_earth_color;
    if (result == MAP_OK)
        prepare_indexed_map();
    return result;
}

int load_map_stream(const uint8_t* data, size_t size)
{
    int result = place_map_stream(data, size);
    if (result == MAP_OK)
        prepare_indexed_map();
    return result;
}

int save_map_columns(FILE* file)
{
    if (!file)
        return 0;
    int ok = 1;
    for (uint32_t i = 0; i < MAP_COLUMNS && ok; i++) {
        uint32_t bytes = get_column_size(i);
        if (fwrite(get_column_bytes(i), 1, bytes, file) != bytes)
            ok = 0;
    }
    // The file is closed here even after a failed write, so the caller must not use it again.
    // Buffered bytes may fail only at this point, hence the test.
    if (fclose(file) != 0)
        ok = 0;
    return ok;
}
