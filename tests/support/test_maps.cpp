/*
 * Builds map streams from solidity masks, loads them, and checks or edits the loaded map. Each
 * 64-bit column becomes a chain of runs, each with four header bytes and then its colour words; a
 * map is 512 by 512 such columns, row after row. load_test_map hands a stream to the engine, and
 * the check and the cut then work on that loaded map, so it has to come first.
 */
#include "tests/support/test_maps.h"

#include "engine/map/column_edit.h"
#include "engine/map/floating_pieces.h"
#include "engine/map/map_query.h"
#include "shared/map_edits.h"
#include "shared/map_setup.h"

#include <gtest/gtest.h>

#include <algorithm>

uint64_t solid_bits(int z_lo, int z_hi)
{
    uint64_t bits = 0;
    // Values outside 0..63 are skipped, as shifting by them is undefined: 62 to 70 sets bits 62
    // and 63.
    for (int z = z_lo; z < z_hi; z++)
        if (z >= 0 && z < 64)
            bits |= 1ull << z;
    return bits;
}

// Lowest byte first: 0x11223344 becomes 44 33 22 11.
static void put_word(std::vector<uint8_t>& out, uint32_t w)
{
    for (int i = 0; i < 4; i++)
        out.push_back((uint8_t)(w >> (i * 8)));
}

// Header bytes are the length in words, the first and last coloured z, and the z where the air
// above begins. Solid 10..11 plus 63 gives 3,10,11,0 with two colours, then 0,63,63,12 with one.
static std::vector<uint8_t> encode_column(uint64_t solid, uint64_t open, const std::function<uint32_t(int z)>& color)
{
    // The search for the next solid voxel has no bound of its own; this bit stops it at 63.
    solid |= 1ull << 63;
    std::vector<uint8_t> out;
    int z = 0, air = 0;
    size_t header = 0;
    bool first = true;
    while (z < 64) {
        while (!(solid >> z & 1))
            z++;
        int start = z;
        while (z < 64 && (solid >> z & 1))
            z++;
        // A run's length is known only when the next one begins, so it is filled in here. The last
        // run keeps 0, which marks the column's end.
        if (!first)
            out[header] = (uint8_t)((out.size() - header) / 4);
        first = false;
        header = out.size();
        out.push_back(0);
        out.push_back((uint8_t)start);
        out.push_back((uint8_t)(z - 1));
        out.push_back((uint8_t)air);
        // The last run keeps colours on its top two voxels and down to its
        // lowest open voxel only, so that a map of deep ground stays well
        // inside the pool.
        int colored_end = z;
        if (z == 64) {
            colored_end = std::min(start + 2, 64);
            for (int c = colored_end; c < 64; c++)
                if (open >> c & 1)
                    colored_end = c + 1;
        }
        // Replaces the 63 written above. For a last run from 20 whose lowest open voxel is 40,
        // this byte is 40 and 21 colours follow.
        if (z == 64)
            out[header + 2] = (uint8_t)(colored_end - 1);
        for (int c = start; c < colored_end; c++)
            put_word(out, color(c));
        air = z;
    }
    return out;
}

std::vector<uint8_t> make_column_bytes(uint64_t solid, const std::function<uint32_t(int z)>& color)
{
    return encode_column(solid, 0, color);
}

std::vector<uint8_t> make_map_stream(const ColumnShape& solid, const ColumnColor& color)
{
    // All shapes are worked out first, since a column's open faces depend on its four neighbours.
    std::vector<uint64_t> shape(512 * 512);
    for (int y = 0; y < 512; y++)
        for (int x = 0; x < 512; x++)
            shape[(size_t)y * 512 + (size_t)x] = solid(x, y) | 1ull << 63;
    auto at = [&](int x, int y) -> uint64_t {
        // Outside the map counts as air, so the walls at its edge are coloured.
        return x < 0 || y < 0 || x > 511 || y > 511 ? 0 : shape[(size_t)y * 512 + (size_t)x];
    };
    std::vector<uint8_t> out;
    out.reserve(1 << 22);
    for (int y = 0; y < 512; y++)
        for (int x = 0; x < 512; x++) {
            uint64_t s = at(x, y);
            // Bit z is set when one of the six neighbours is air. s << 1 brings in the voxel above
            // and leaves z 0 open at the top; the extra bit 63 keeps the underside of the lowest
            // layer closed.
            uint64_t open = ~(s << 1) | ~((s >> 1) | 1ull << 63) | ~at(x - 1, y) | ~at(x + 1, y) | ~at(x, y - 1) |
                            ~at(x, y + 1);
            std::vector<uint8_t> column = encode_column(s, s & open, [&](int z) { return color(x, y, z); });
            out.insert(out.end(), column.begin(), column.end());
        }
    return out;
}

std::vector<uint8_t> make_slab_map(int top, int bottom, uint32_t color)
{
    std::vector<uint8_t> out;
    // Per column one header word and bottom - top + 1 colours. The z values must fit 0..63 with
    // top not below bottom.
    out.reserve((size_t)512 * 512 * (size_t)(bottom - top + 2) * 4);
    for (int i = 0; i < 512 * 512; i++) {
        out.push_back(0);
        out.push_back((uint8_t)top);
        out.push_back((uint8_t)bottom);
        out.push_back(0);
        for (int z = top; z <= bottom; z++)
            put_word(out, color);
    }
    return out;
}

void load_test_map(const std::vector<uint8_t>& stream)
{
    // A failed ASSERT leaves only this function; the calling test goes on, marked as failed.
    ASSERT_EQ(load_map_stream(stream.data(), stream.size()), 0);
}

void expect_exposed_voxels_coloured(int x0, int x1, int y0, int y1)
{
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++)
            for (int z = 0; z < 64; z++) {
                if (!is_voxel_solid_bounded(x, y, z))
                    continue;
                bool open = !is_voxel_solid_bounded(x - 1, y, z) || !is_voxel_solid_bounded(x + 1, y, z) ||
                            !is_voxel_solid_bounded(x, y - 1, z) || !is_voxel_solid_bounded(x, y + 1, z) ||
                            !is_voxel_solid_bounded(x, y, z - 1) || !is_voxel_solid_bounded(x, y, z + 1);
                if (open) {
                    ASSERT_EQ(get_voxel_kind(x, y, z), VOXEL_COLORED) << x << "," << y << "," << z;
                }
            }
}

void cut_row_layer(int x_lo, int x_hi, int y, int z)
{
    // The box is half-open, so y + 1 and z + 1 make it one voxel thick.
    edit_box = {x_lo, x_hi, y, y + 1, z, z + 1};
    voxel_color_callback = get_earth_color;
    for (int x = x_lo; x < x_hi; x++)
        remove_solid_run(begin_column_edit(x, y));
    // Called once after all columns, so that the row counts as one edit and not as one per column.
    finish_column_edits();
    collect_piece_candidates();
}
