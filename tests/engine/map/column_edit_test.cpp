/*
 * Edits a loaded voxel map and checks that its two stored forms, the solidity mask and the encoded
 * bytes of each column, stay in step. One test mirrors random edits in a plain bit-per-voxel model
 * and compares the whole map at intervals. Another snapshots the stream to show which columns an
 * edit leaves alone, and the last repeats edits until column storage has to be reused. Each test
 * loads its own map first, because the edits act on shared map state.
 */
#include "engine/map/column_edit.h"
#include "engine/map/map_query.h"
#include "engine/map/map_stream.h"
#include "engine/map/voxel_storage.h"
#include "shared/map_edits.h"
#include "tests/support/test_maps.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

// A dense model of the map's solidity to check the edits against.
struct DenseMap {
    // Bit z of an element is voxel z, and elements run row by row like column_solid_mask, so the
    // two can be compared index by index.
    std::vector<uint64_t> solid = std::vector<uint64_t>(512 * 512);
    uint64_t& at(int x, int y) { return solid[(size_t)y * 512 + (size_t)x]; }
    bool get(int x, int y, int z)
    {
        if (x < 0 || y < 0 || x > 511 || y > 511 || z < 0)
            return false;
        return z > 63 || (at(x, y) >> z & 1);
    }
    // Upper bounds are exclusive. Clipping lets a cube centred on x 0 pass -1 here, and capping z1
    // at 63 means that layer 63 is never cleared.
    void clear_box(int x0, int x1, int y0, int y1, int z0, int z1)
    {
        for (int y = std::max(y0, 0); y < std::min(y1, 512); y++)
            for (int x = std::max(x0, 0); x < std::min(x1, 512); x++)
                at(x, y) &= ~solid_bits(std::max(z0, 0), std::min(z1, 63));
    }
};

static uint64_t test_shape(int x, int y)
{
    // Rolling ground, with a shelf over a cave in part of the map.
    uint64_t bits = solid_bits(30 + (x * 3 + y) % 7, 64);
    // Here the column is solid at 20..25, open at 26..39 and solid again from 40, so edits meet
    // columns with two runs.
    if (x >= 40 && x < 60 && y >= 40 && y < 60)
        bits = solid_bits(20, 26) | solid_bits(40, 64);
    return bits;
}

TEST(ColumnEdit, RandomEditsAgreeWithADenseModel)
{
    load_test_map(make_map_stream(test_shape, [](int x, int y, int z) { return (uint32_t)(x ^ y ^ z) | 0x3F000000u; }));
    DenseMap ref;
    // The model starts from the loaded mask, not from test_shape, so a later mismatch comes from
    // the edits.
    for (int y = 0; y < 512; y++)
        for (int x = 0; x < 512; x++)
            ref.at(x, y) = column_solid_mask[y * 512 + x];
    std::mt19937 rng(1234);
    // Edits near the map's corner and around the cave, so that the sides,
    // the shelf and the bottom layers all get edited.
    auto coord = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int step = 0; step < 3000; step++) {
        bool corner = step % 2 == 0;
        int x = corner ? coord(0, 12) : coord(36, 64);
        int y = corner ? coord(0, 12) : coord(36, 64);
        int z = coord(15, 63);
        switch (coord(0, 3)) {
        case 0:
            build_block(x, y, z, 0x00A0B0C0);
            ref.at(x, y) |= 1ull << z;
            break;
        case 1:
            destroy_block(x, y, z);
            // A single block can be removed down to z 62, whereas the column and cube edits below
            // stop at 61: at z 62 they clear only 61.
            ref.clear_box(x, x + 1, y, y + 1, z, z + 1);
            break;
        case 2:
            destroy_block_column(x, y, z);
            ref.clear_box(x, x + 1, y, y + 1, z - 1, std::min(z + 2, 62));
            break;
        default:
            destroy_block_cube(x, y, z);
            ref.clear_box(x - 1, x + 2, y - 1, y + 2, z - 1, std::min(z + 2, 62));
            break;
        }
        // Steps 499, 999 and so on up to 2999 are checked, so the last comparison follows the
        // final edit.
        if (step % 500 == 499) {
            for (int i = 0; i < 512 * 512; i++) {
                ASSERT_EQ(column_solid_mask[i], ref.solid[(size_t)i]) << i;
                // Decoding the bytes separately catches an edit that updates the mask but not the
                // encoded column, or the reverse.
                ASSERT_EQ(compute_column_mask(get_column_bytes((uint32_t)i)), ref.solid[(size_t)i]) << i;
            }
            expect_exposed_voxels_coloured(0, 14, 0, 14);
            expect_exposed_voxels_coloured(35, 66, 35, 66);
        }
    }
    std::vector<uint8_t> stream(get_map_stream_size());
    copy_map_stream(stream.data(), stream.size());
    EXPECT_EQ(validate_map_stream(stream.data(), stream.size(), nullptr), MAP_OK);
}

TEST(ColumnEdit, UntouchedColumnsKeepTheirBytes)
{
    load_test_map(make_slab_map(30, 31, 0x7F123456));
    std::vector<uint8_t> before(get_map_stream_size());
    copy_map_stream(before.data(), before.size());
    std::vector<size_t> offset(512 * 512);
    // Summing the sizes in index order gives each column's start in the snapshot; this has to
    // happen before the edits change any size.
    for (size_t i = 0, at = 0; i < offset.size(); i++) {
        offset[i] = at;
        at += get_column_size((uint32_t)i);
    }
    for (int z = 30; z <= 32; z++)
        destroy_block(100, 100, z);
    // Only the edited column and the four whose side it uncovered change;
    // those gain a colour for voxel 32.
    for (int i = 0; i < 512 * 512; i++) {
        int x = i % 512, y = i / 512;
        uint32_t size = get_column_size((uint32_t)i);
        // Diagonal neighbours are at distance 2: they share no face with the dug column, so their
        // bytes must match too.
        int distance = std::abs(x - 100) + std::abs(y - 100);
        if (distance > 1) {
            ASSERT_EQ(memcmp(&before[offset[(size_t)i]], get_column_bytes((uint32_t)i), size), 0) << x << "," << y;
        } else if (distance == 1) {
            EXPECT_EQ(size, 16u) << x << "," << y;
            EXPECT_EQ(get_voxel_kind(x, y, 32), VOXEL_COLORED);
        }
    }
}

TEST(ColumnEdit, PoolCompactsWhenItFillsUp)
{
    load_test_map(make_slab_map(30, 31, 0x7F123456));
    // Every edit moves a column to fresh words; far more edits than the free
    // room forces the allocator to compact.
    for (int round = 0; round < 41; round++)
        for (int y = 1; y < 511; y += 2)
            for (int x = 1; x < 511; x += 2) {
                // Round 40, the last, is even and builds, which is why the columns end up solid
                // from 29.
                if (round % 2)
                    destroy_block(x, y, 29);
                else
                    build_block(x, y, 29, 0x123456);
            }
    for (int y = 1; y < 511; y += 2)
        ASSERT_EQ(column_solid_mask[y * 512 + 1], solid_bits(29, 64)) << y;
    std::vector<uint8_t> stream(get_map_stream_size());
    copy_map_stream(stream.data(), stream.size());
    EXPECT_EQ(validate_map_stream(stream.data(), stream.size(), nullptr), MAP_OK);
    EXPECT_LE(pool_cursor, VOXEL_POOL_WORDS);
}
