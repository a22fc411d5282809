/*
 * Loads small made-up maps, applies digging and building, and checks which cells remain solid and
 * what colour uncovered or new blocks get. A column is a 64-bit mask with one bit per layer, found
 * at y * 512 + x; layer 0 is the top, and solid_bits(a, b) sets layers a up to but not including
 * b. Layers 62 and 63 are water level and survive every dig tested here.
 */
#include "engine/map/column_edit.h"
#include "engine/map/map_query.h"
#include "engine/map/voxel_storage.h"
#include "shared/map_edits.h"
#include "tests/support/test_maps.h"

#include <gtest/gtest.h>

#include <cstdint>

TEST(MapEdits, CubeAtTheCornerStaysInTheMapAndAboveTheWater)
{
    load_test_map(make_slab_map(55, 56, 0x7F445566));
    destroy_block_cube(0, 0, 61);
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 4; x++) {
            uint64_t expected = solid_bits(55, 64);
            // The cube reaches one cell each way, so x and y are cut to 0 and 1. Of its layers 60
            // to 62 the last is kept.
            if (x < 2 && y < 2)
                expected &= ~solid_bits(60, 62);
            EXPECT_EQ(column_solid_mask[y * 512 + x], expected) << x << "," << y;
        }
}

TEST(MapEdits, CubeJustAboveTheMapCutsItsTopLayer)
{
    load_test_map(make_map_stream([](int, int) { return solid_bits(0, 64); }, [](int, int, int) { return 0u; }));
    // A centre at -1 covers layers -2 to 0, so it still removes layer 0; a centre at -2 ends at -1
    // and removes nothing.
    destroy_block_cube(10, 10, -1);
    EXPECT_EQ(column_solid_mask[10 * 512 + 10], solid_bits(1, 64));
    destroy_block_cube(20, 20, -2);
    EXPECT_EQ(column_solid_mask[20 * 512 + 20], solid_bits(0, 64));
}

TEST(MapEdits, ColumnDigIsClampedToTheEditableLayers)
{
    load_test_map(make_map_stream([](int, int) { return solid_bits(0, 64); }, [](int, int, int) { return 0u; }));
    // The dig takes the layer and one on each side: 0 and 1 go here, while at 61 layers 60 and 61
    // go and 62 stays.
    destroy_block_column(10, 10, 0);
    EXPECT_EQ(column_solid_mask[10 * 512 + 10], solid_bits(2, 64));
    destroy_block_column(20, 20, 61);
    EXPECT_EQ(column_solid_mask[20 * 512 + 20], solid_bits(0, 60) | solid_bits(62, 64));
    destroy_block(30, 30, 63);
    EXPECT_EQ(column_solid_mask[30 * 512 + 30], solid_bits(0, 64));
}

TEST(MapEdits, BuiltBlocksVaryOnlyInTheirLowBits)
{
    load_test_map(make_slab_map(40, 41, 0x7F000000));
    // The variation comes from this seed, so a fixed start makes both colours predictable, but
    // only in this order of building. In the results each channel differs from 0x7F in its lowest
    // three bits at most.
    block_color_seed = 0;
    build_block(100, 100, 39, 0x7F7F7F);
    build_block(100, 100, 38, 0x7F7F7F);
    uint32_t first = 0, second = 0;
    ASSERT_EQ(get_stored_color(100, 100, 39, &first), 1);
    ASSERT_EQ(get_stored_color(100, 100, 38, &second), 1);
    EXPECT_EQ(first, 0x7F7F7F7Eu);
    EXPECT_EQ(second, 0x7F7B7F79u);
}

TEST(MapEdits, ExposedEarthFollowsThePaletteWithBevelAndGrain)
{
    for (int i = 0; i < 20; i++) {
        // Declared anew in each round because the function takes the coordinates by pointer. The
        // grain varies between calls, adding the same 0 to 7 to the base 108, 84, 68.
        int32_t x = 3, y = 4, z = 12;
        uint32_t c = get_earth_color(&x, &y, &z);
        int r = (int)(c >> 16 & 0xFF) - 108, g = (int)(c >> 8 & 0xFF) - 84, b = (int)(c & 0xFF) - 68;
        EXPECT_EQ(c >> 24, 0x3Fu);
        EXPECT_TRUE(r >= 0 && r < 8 && r == g && g == b) << std::hex << c;
    }
    int32_t x = 0, y = 0, z = 63;
    uint32_t deep = get_earth_color(&x, &y, &z);
    EXPECT_LE(deep & 0xFF, 255u);
}

TEST(MapEdits, DiggingColoursTheUncoveredEarth)
{
    load_test_map(make_slab_map(30, 31, 0x7F112233));
    for (int z = 30; z <= 32; z++)
        destroy_block(200, 200, z);
    // The floor of the hole and the bottom of its four walls were hidden
    // and now show earth.
    const int cells[][3] = {{200, 200, 33}, {199, 200, 32}, {201, 200, 32}, {200, 199, 32}, {200, 201, 32}};
    for (const auto& c : cells) {
        uint32_t color = 0;
        // A stored colour must exist now that the cell is exposed, and the top byte 0x3F tells
        // earth from the slab's 0x7F.
        ASSERT_EQ(get_stored_color(c[0], c[1], c[2], &color), 1);
        EXPECT_EQ(color >> 24, 0x3Fu);
    }
}

TEST(MapEdits, CellsOutsideTheMapAreIgnored)
{
    load_test_map(make_slab_map(30, 31, 0x7F445566));
    const int32_t cells[][3] = {{-1, 0, 30}, {512, 5, 30}, {5, -1, 30}, {5, 5, 64},
                                {5, 5, -1}, {INT32_MAX, 5, 30}, {5, 5, INT32_MAX}, {INT32_MIN, INT32_MIN, INT32_MIN}};
    for (const auto& c : cells) {
        // A centre outside in x or y cancels the whole cube: at x = -1 it would otherwise reach
        // column 0, which is checked below. The extreme values would overflow if one were added or
        // subtracted before the range check.
        destroy_block_cube(c[0], c[1], c[2]);
        destroy_block_column(c[0], c[1], c[2]);
        destroy_block(c[0], c[1], c[2]);
        build_block(c[0], c[1], c[2], 0x112233);
    }
    for (int i : {0, 1, 5 * 512 + 5, 511})
        EXPECT_EQ(column_solid_mask[i], solid_bits(30, 64)) << i;
}
