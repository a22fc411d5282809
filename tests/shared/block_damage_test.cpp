/*
 * Checks how hits wear a block down, how the damage fades with time, and how sunlight is
 * recomputed around the camera. Damaged blocks are remembered in the global block_damage_ring,
 * which damage_block fills, regenerate_block_damage empties by game_time, and map edits also
 * clear. The tests observe the result through the ring and through the colours stored in the map,
 * whose top byte is the shade.
 */
#include "engine/map/camera.h"
#include "engine/map/map_query.h"
#include "shared/block_damage.h"
#include "shared/clock.h"
#include "shared/map_edits.h"
#include "shared/map_setup.h"
#include "tests/support/test_maps.h"

#include <gtest/gtest.h>

#include <cmath>

static uint32_t color_at(int x, int y, int z)
{
    uint32_t c = 0;
    // EXPECT is used because ASSERT cannot leave a function that returns a value; a cell with no
    // stored colour fails the test and reads as 0.
    EXPECT_EQ(get_stored_color(x, y, z, &c), 1);
    return c;
}

class BlockDamageTest : public testing::Test {
protected:
    void SetUp() override
    {
        load_test_map(make_slab_map(30, 31, 0x00C8C8C8));
        block_damage_ring = {};
        game_time = 100.0;
    }
};

TEST_F(BlockDamageTest, ThirdHitDestroysAndEachHitDarkens)
{
    // Each hit scales the three colour channels by 3/4 and rounds, while the shade byte stays as
    // it was loaded.
    uint32_t shade = color_at(50, 50, 30) & 0xFF000000u;
    EXPECT_EQ(damage_block(50, 50, 30), 0);
    EXPECT_EQ(color_at(50, 50, 30), shade | 0x969696u);  // 200 -> 150
    EXPECT_EQ(damage_block(50, 50, 30), 0);
    EXPECT_EQ(color_at(50, 50, 30), shade | 0x717171u);  // 113
    EXPECT_EQ(damage_block(50, 50, 30), 1);
    EXPECT_EQ(color_at(50, 50, 30), shade | 0x555555u);  // 85
    // The third hit is only reported by the return value; the block still stands, and its count
    // starts again.
    EXPECT_EQ(damage_block(50, 50, 30), 0);
}

TEST_F(BlockDamageTest, DamageFadesAfterTenSecondsKeepingTheShade)
{
    damage_block(50, 50, 30);
    damage_block(50, 50, 30);
    damage_block(60, 60, 30);
    // The shade changes while the block is damaged, so the restored colour must combine the old
    // RGB with the current top byte.
    set_stored_color(50, 50, 30, (color_at(50, 50, 30) & 0xFFFFFF) | 0x11000000u);
    game_time = 109.9;
    regenerate_block_damage();
    EXPECT_EQ(block_damage_ring.count, 2);
    game_time = 110.1;
    regenerate_block_damage();
    EXPECT_EQ(block_damage_ring.count, 0);
    EXPECT_EQ(color_at(50, 50, 30), 0x11C8C8C8u);
    EXPECT_EQ(color_at(60, 60, 30) & 0xFFFFFF, 0xC8C8C8u);
    EXPECT_EQ(damage_block(50, 50, 30), 0);
    EXPECT_EQ(block_damage_ring.entries[block_damage_ring.head].hits, 1);
}

TEST_F(BlockDamageTest, ThirtyThirdBlockEvictsTheOldest)
{
    // The blocks run from x = 100 to 132. The ring holds 32, so the last hit pushes out x = 100,
    // which gets its colour back at once.
    for (int i = 0; i < 33; i++)
        damage_block(100 + i, 100, 30);
    EXPECT_EQ(block_damage_ring.count, 32);
    EXPECT_EQ(color_at(100, 100, 30) & 0xFFFFFF, 0xC8C8C8u);
    EXPECT_EQ(color_at(101, 100, 30) & 0xFFFFFF, 0x969696u);
    EXPECT_EQ(color_at(132, 100, 30) & 0xFFFFFF, 0x969696u);
    // Expiry of interleaved entries: every expired one goes in one call.
    game_time = 105.0;
    // This second hit renews the entry's time: at 112 it is 7 s old and stays, while the others
    // are 12 s old.
    damage_block(110, 100, 30);
    game_time = 112.0;
    regenerate_block_damage();
    EXPECT_EQ(block_damage_ring.count, 1);
    EXPECT_EQ(color_at(132, 100, 30) & 0xFFFFFF, 0xC8C8C8u);
    EXPECT_EQ(color_at(110, 100, 30) & 0xFFFFFF, 0x717171u);
}

TEST_F(BlockDamageTest, WaterLayersEmptyCellsAndBuildsLeaveNoDamage)
{
    // Layer 62 is solid but takes no damage; layer 10 is air above the slab.
    EXPECT_EQ(damage_block(50, 50, 62), 0);
    EXPECT_EQ(damage_block(50, 50, 10), 0);
    EXPECT_EQ(block_damage_ring.count, 0);
    damage_block(50, 50, 30);
    // Destroying the block drops its entry, so the block built in the same cell starts at one hit.
    destroy_block(50, 50, 30);
    build_block(50, 50, 30, 0x123456);
    EXPECT_EQ(block_damage_ring.count, 0);
    EXPECT_EQ(damage_block(50, 50, 30), 0);
    EXPECT_EQ(block_damage_ring.entries[block_damage_ring.head].hits, 1);
}

TEST_F(BlockDamageTest, RelightingRestoresTheSunShadeAroundTheView)
{
    camera_pos[0] = 200.0f;
    camera_pos[1] = 300.0f;
    camera_forward[0] = 1.0f;
    camera_forward[1] = 0.0f;
    // Centre (216, 300); spoil the shades in and just outside the disc.
    for (int x = 190; x < 240; x++)
        set_stored_color(x, 300, 30, 0x01C8C8C8u);
    for (int a = -16; a < 16; a++)
        relight_row(a);
    for (int x = 190; x < 240; x++) {
        // The disc's row is half open: x = 200 to 231 is relit, 232 keeps the spoiled shade 1.
        bool inside = x >= 216 - 16 && x < 216 + 16;
        EXPECT_EQ(color_at(x, 300, 30) >> 24, inside ? (uint32_t)compute_sun_shade(x, 300, 30) : 1u) << x;
    }
    // A camera that is not a number relights nothing and does no harm.
    camera_pos[0] = NAN;
    set_stored_color(216, 300, 30, 0x01C8C8C8u);
    relight_row(0);
    EXPECT_EQ(color_at(216, 300, 30) >> 24, 1u);
}
