/*
 * Loads small synthetic maps and checks what the voxel queries answer about solidity, colours and
 * column heights. The queries take no map argument and read the map that load_test_map last put in
 * place, so a test has to load one before its first query. One test also overwrites a stored
 * colour, so tests that share the same layout build it afresh instead of relying on an earlier
 * load.
 */
#include "engine/map/map_query.h"
#include "engine/map/voxel_storage.h"
#include "tests/support/test_maps.h"

#include <gtest/gtest.h>

#include <cmath>

// Column (x, y): solid from 30 down, except column (5, 7), which has an
// overhang 10..14 above a gap down to 30, and column (6, 7), empty but for
// layer 63 and a hole at 62 in column (7, 7).
static void load_query_map()
{
    load_test_map(make_map_stream(
        [](int x, int y) -> uint64_t {
            // solid_bits takes a half-open range: (10, 15) sets layers 10 to 14, and (30, 64) runs
            // through layer 63.
            if (x == 5 && y == 7)
                return solid_bits(10, 15) | solid_bits(30, 64);
            if (x == 6 && y == 7)
                return 0;
            if (x == 7 && y == 7)
                return solid_bits(30, 62);
            return solid_bits(30, 64);
        },
        [](int x, int y, int z) { return (uint32_t)(x + y * 2 + z * 1000); }));
}

TEST(MapQuery, SolidityRulesAtAndOutsideTheMap)
{
    load_query_map();
    struct Case {
        int x, y, z;
        int wrapped, bounded;
    } cases[] = {
        {5, 7, 12, 1, 1},     {5, 7, 20, 0, 0},      {5, 7, 9, 0, 0},
        {6, 7, 62, 0, 0},     {6, 7, 63, 0, 1},      // layer 63 is answered as 62
        {7, 7, 62, 0, 0},     {7, 7, 63, 0, 1},      {7, 7, 61, 1, 1},
        {517, 7, 12, 1, 0},   {5, 7 - 512, 12, 1, 0}, // wrap, or open sides
        {0, 0, -1, 0, 0},     {0, 0, 64, 1, 1},      {-1, 0, 40, 1, 0},
    };
    // The wrapped query folds x and y into 0..511, so x 517 reads column 5, while the bounded one
    // answers 0 outside the sides. Both give air above the map and solid at z 64.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << "," << c.z);
        EXPECT_EQ(is_voxel_solid(c.x, c.y, c.z), c.wrapped);
        EXPECT_EQ(is_voxel_solid_bounded(c.x, c.y, c.z), c.bounded);
    }
}

TEST(MapQuery, PointSolidityTreatsTheSidesAsWalls)
{
    load_query_map();
    struct Case {
        float x, y, z;
        int solid;
    } cases[] = {
        {5.5f, 7.5f, 12.9f, 1},  {5.5f, 7.5f, 29.99f, 0}, {1.0f, 1.0f, -0.5f, 0},
        {511.99f, 3.0f, 31.0f, 1}, {512.0f, 3.0f, 5.0f, 1}, {-0.01f, 3.0f, 5.0f, 1},
        {3.0f, NAN, 5.0f, 1},    {3.0f, 3.0f, NAN, 1},   {6.5f, 7.5f, 63.5f, 0},
        {6.5f, 7.5f, 64.0f, 1},  {6.5f, 7.5f, INFINITY, 1},
    };
    // A NaN coordinate counts as solid, like a point outside the sides. Height 63.5 in the empty
    // column is still air; solid starts at 64.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << "," << c.z);
        EXPECT_EQ(is_point_solid(c.x, c.y, c.z), c.solid);
    }
}

TEST(MapQuery, ColoursComeAsValuesAndHiddenVoxelsHaveNone)
{
    load_query_map();
    uint32_t c = 0;
    EXPECT_EQ(get_voxel_kind(5, 7, 12), VOXEL_COLORED);
    ASSERT_EQ(get_stored_color(5, 7, 12, &c), 1);
    // The map's colour function gives x + 2y + 1000z, here 5 + 14 + 12000 = 12019. The top byte is
    // masked off because only the low 24 bits are compared.
    EXPECT_EQ(c & 0xFFFFFF, 5u + 14u + 12000u);
    EXPECT_EQ(get_stored_color(5, 7, 20, &c), 0);
    EXPECT_EQ(get_voxel_color(5, 7, 20, &c), 0);
    EXPECT_EQ(get_stored_color(-1, 7, 12, &c), 0);
    EXPECT_EQ(set_stored_color(5, 7, 12, 0x7F00FF00), 1);
    ASSERT_EQ(get_stored_color(5, 7, 12, &c), 1);
    EXPECT_EQ(c, 0x7F00FF00u);
    EXPECT_EQ(set_stored_color(5, 7, 20, 1), 0);
}

TEST(MapQuery, HiddenVoxelReportsTheSurfaceAboveIt)
{
    load_test_map(make_slab_map(20, 21, 0x7F0A0B0C));
    uint32_t c = 0;
    EXPECT_EQ(get_voxel_kind(3, 3, 40), VOXEL_HIDDEN);
    ASSERT_EQ(get_voxel_color(3, 3, 40, &c), 1);
    EXPECT_EQ(c & 0xFFFFFF, 0x0A0B0Cu);
    EXPECT_EQ(get_stored_color(3, 3, 40, &c), 0);
}

TEST(MapQuery, ColumnTopAndFloor)
{
    load_query_map();
    EXPECT_EQ(get_column_top_z(5, 7), 10);
    EXPECT_EQ(get_column_top_z(6, 7), 63);
    EXPECT_EQ(get_column_top_z(5 + 512, 7), 10);
    // The search goes down from the given z and stops at the first solid layer, which may be the
    // starting one: 12 lies inside the overhang and stays 12, while 16 lies in the gap and falls
    // to 30.
    EXPECT_EQ(get_floor_z(5, 7, 0), 10);
    EXPECT_EQ(get_floor_z(5, 7, 12), 12);
    EXPECT_EQ(get_floor_z(5, 7, 16), 30);
    EXPECT_EQ(get_floor_z(6, 7, -5), 63);
    EXPECT_EQ(get_floor_z(7, 7, 62), 63);
}
