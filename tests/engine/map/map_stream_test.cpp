#include "engine/map/floating_pieces.h"
#include "engine/map/map_query.h"
#include "engine/map/map_stream.h"
#include "engine/map/voxel_storage.h"
#include "shared/map_edits.h"
#include "tests/support/test_maps.h"

#include <gtest/gtest.h>

#include <cstring>

static std::vector<uint8_t> copy_current_map()
{
    std::vector<uint8_t> out(get_map_stream_size());
    EXPECT_EQ(copy_map_stream(out.data(), out.size()), out.size());
    return out;
}

TEST(MapStream, OneSlabColumnsGiveFourMebibytesAndTheAllocatorFollows)
{
    std::vector<uint8_t> map = make_slab_map(10, 12, 0x7F112233);
    ASSERT_EQ(map.size(), 4u << 20);
    ASSERT_EQ(place_map_stream(map.data(), map.size()), MAP_OK);
    EXPECT_EQ(get_column_size(0), 16u);
    EXPECT_EQ(pool_cursor, (4u << 20) / 4 + 1);
    EXPECT_EQ(column_table[1], 1u + 4u);
    EXPECT_EQ(copy_current_map(), map);
}

TEST(MapStream, RoundTripsColumnsWithGapsAndUndersides)
{
    // Column bytes written by hand: a slab with an underside above a gap.
    const uint8_t overhang[] = {
        4, 10, 11, 0,  1, 1, 1, 1,  2, 2, 2, 2,  3, 3, 3, 3,  // top 10..11, underside at 19
        0, 30, 30, 20, 4, 4, 4, 4,                            // gap 20..29, last slab top 30
    };
    std::vector<uint8_t> map = make_slab_map(40, 40, 0x7F010101);
    std::vector<uint8_t> stream(overhang, overhang + sizeof overhang);
    stream.insert(stream.end(), map.begin() + 8, map.end());
    ASSERT_EQ(place_map_stream(stream.data(), stream.size()), MAP_OK);
    EXPECT_EQ(column_solid_mask[0], solid_bits(10, 20) | solid_bits(30, 64));
    uint32_t c = 0;
    ASSERT_EQ(get_stored_color(0, 0, 19, &c), 1);
    EXPECT_EQ(c, 0x03030303u);
    EXPECT_EQ(get_voxel_kind(0, 0, 15), VOXEL_HIDDEN);
    EXPECT_EQ(get_voxel_kind(0, 0, 25), VOXEL_AIR);
    EXPECT_EQ(copy_current_map(), stream);
}

// Damages the first column of a good map in one way per row.
struct Damage {
    const char* name;
    size_t keep;               // truncate to this many bytes (0: keep all)
    int offset, value;         // byte to overwrite (-1: none)
    int expected;
};

TEST(MapStream, RefusesMalformedMapsAndKeepsTheRunningOne)
{
    std::vector<uint8_t> good = make_slab_map(20, 21, 0x7F445566);
    const size_t full = good.size();
    const Damage cases[] = {
        {"empty", 1, -1, 0, MAP_TRUNCATED},
        {"half a header", 2, -1, 0, MAP_TRUNCATED},
        {"ends inside the last column", full - 4, -1, 0, MAP_TRUNCATED},
        {"ends after one column", 12, -1, 0, MAP_TRUNCATED},
        {"top beyond 63", 0, 1, 64, MAP_BAD_SLAB},
        {"bottom beyond 63", 0, 2, 200, MAP_BAD_SLAB},
        {"bottom above top minus one", 0, 2, 18, MAP_BAD_SLAB},
        {"length shorter than its top run", 0, 0, 2, MAP_BAD_SLAB},
        {"length past the data", 0, 0, 255, MAP_BAD_SLAB},
    };
    std::vector<uint8_t> running = make_slab_map(30, 30, 0x7F000001);
    ASSERT_EQ(place_map_stream(running.data(), running.size()), MAP_OK);
    for (const Damage& d : cases) {
        SCOPED_TRACE(d.name);
        std::vector<uint8_t> bad = good;
        if (d.keep)
            bad.resize(d.keep == 1 ? 0 : d.keep);
        if (d.offset >= 0)
            bad[(size_t)d.offset] = (uint8_t)d.value;
        int result = validate_map_stream(bad.data(), bad.size(), nullptr);
        if (d.expected == MAP_BAD_SLAB)
            EXPECT_LT(result, 0);
        else
            EXPECT_EQ(result, d.expected);
        EXPECT_EQ(place_map_stream(bad.data(), bad.size()), result);
    }
    std::vector<uint8_t> oversize(MAP_STREAM_MAX_BYTES + 4, 0);
    EXPECT_EQ(validate_map_stream(oversize.data(), oversize.size(), nullptr), MAP_TOO_LARGE);
    EXPECT_EQ(place_map_stream(oversize.data(), oversize.size()), MAP_TOO_LARGE);
    EXPECT_EQ(copy_current_map(), running);
}

TEST(MapStream, ChecksTheGapBetweenSlabs)
{
    // Undersides that reach into the top run, and an air gap that ends
    // below the next slab's top, are both refused.
    const uint8_t into_top_run[] = {4, 10, 11, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 0, 30, 30, 12, 4, 4, 4, 4};
    const uint8_t gap_past_top[] = {2, 10, 10, 0, 1, 1, 1, 1, 0, 30, 30, 31, 4, 4, 4, 4};
    std::vector<uint8_t> rest = make_slab_map(40, 40, 0);
    for (const auto* column : {into_top_run, gap_past_top}) {
        size_t size = column == into_top_run ? sizeof into_top_run : sizeof gap_past_top;
        std::vector<uint8_t> stream(column, column + size);
        stream.insert(stream.end(), rest.begin() + 8, rest.end());
        EXPECT_EQ(validate_map_stream(stream.data(), stream.size(), nullptr), MAP_BAD_SLAB);
    }
}

TEST(MapStream, AcceptsAnEmptyTopRunAndTrailingBytes)
{
    std::vector<uint8_t> map = make_slab_map(63, 62, 0);
    map.resize(map.size() + 100, 0xAB);
    size_t used = 0;
    EXPECT_EQ(validate_map_stream(map.data(), map.size(), &used), MAP_OK);
    EXPECT_EQ(used, map.size() - 100);
}

TEST(MapStream, RefusedMapInPlaceLeavesOnlyTheBottomLayer)
{
    memset(&voxel_pool[1], 0xFF, 4096);
    EXPECT_EQ(index_placed_map(MAP_STREAM_MAX_BYTES), MAP_BAD_SLAB);
    EXPECT_EQ(get_column_top_z(100, 100), 63);
    EXPECT_EQ(is_voxel_solid_bounded(5, 5, 62), 0);
    EXPECT_EQ(validate_map_stream(reinterpret_cast<const uint8_t*>(&voxel_pool[1]), get_map_stream_size(), nullptr),
              MAP_OK);
}

// The pieces listed and the seeds waiting belong to the map being replaced:
// a seed left at a place where the next map has a loose piece must not
// find it.
TEST(MapStream, PlacingAMapForgetsTheOldMapsPieces)
{
    const auto color = [](int, int, int) { return 0x00405060u; };
    std::vector<uint8_t> standing = make_map_stream(
        [](int x, int y) {
            return solid_bits(50, 64) | ((x == 100 || x == 200) && y == 100 ? solid_bits(30, 50) : 0);
        },
        color);
    ASSERT_EQ(place_map_stream(standing.data(), standing.size()), MAP_OK);
    destroy_block(100, 100, 49);
    ASSERT_EQ(find_floating_pieces(), 1);
    destroy_block(200, 100, 49); // its seeds wait for the next pass

    // The same pillars, already loose above a gap at z 49.
    std::vector<uint8_t> loose = make_map_stream(
        [](int x, int y) {
            return solid_bits(50, 64) | ((x == 100 || x == 200) && y == 100 ? solid_bits(30, 49) : 0);
        },
        color);
    ASSERT_EQ(place_map_stream(loose.data(), loose.size()), MAP_OK);
    EXPECT_EQ(floating_pieces.count, 0);
    EXPECT_EQ(find_floating_pieces(), 0);
}
