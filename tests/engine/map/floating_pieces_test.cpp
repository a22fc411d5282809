#include "engine/map/column_edit.h"
#include "engine/map/floating_pieces.h"
#include "engine/map/map_query.h"
#include "engine/map/sprite.h"
#include "engine/map/voxel_storage.h"
#include "shared/map_edits.h"
#include "tests/support/test_maps.h"

#include <gtest/gtest.h>

// Ground from z 50; extra shapes on top of it.
static void load_ground_with(const ColumnShape& extra)
{
    load_test_map(make_map_stream([&](int x, int y) { return solid_bits(50, 64) | extra(x, y); },
                                  [](int x, int y, int z) { return 0x00102030u + (uint32_t)(x + y + z); }));
}

static void detach_all(bool with_model)
{
    for (int i = floating_pieces.count - 1; i >= 0; i--) {
        if (floating_pieces.pieces[i].handled)
            continue;
        floating_pieces.pieces[i].handled = 1;
        Sprite sprite{};
        EXPECT_EQ(detach_floating_piece(i, with_model ? &sprite : nullptr), 1);
        if (with_model) {
            ASSERT_NE(sprite.model, nullptr);
            free_kv6_model(sprite.model);
        }
    }
    purge_floating_pieces();
}

TEST(FloatingPieces, PillarCutAtItsBaseIsRemovedWhole)
{
    load_ground_with([](int x, int y) { return x == 100 && y == 100 ? solid_bits(30, 50) : 0; });
    destroy_block(100, 100, 49);
    ASSERT_EQ(find_floating_pieces(), 1);
    const FloatingPiece& p = floating_pieces.pieces[0];
    EXPECT_EQ(p.x_lo, 100);
    EXPECT_EQ(p.x_hi, 101);
    EXPECT_EQ(p.z_lo, 30);
    EXPECT_EQ(p.z_hi, 49);
    detach_all(false);
    EXPECT_EQ(floating_pieces.count, 0);
    EXPECT_EQ(column_solid_mask[100 * 512 + 100], solid_bits(50, 64));
    EXPECT_EQ(find_floating_pieces(), 0);
}

TEST(FloatingPieces, AttachedOverhangStaysAndABlastedBridgeLosesOnlyItsLoosePart)
{
    // A bridge at z 40 from pillar x 100 to pillar x 120 (y 200), and an
    // overhang reaching out from pillar x 300.
    load_ground_with([](int x, int y) -> uint64_t {
        if (y != 200)
            return 0;
        if (x == 100 || x == 120 || x == 300)
            return solid_bits(40, 50);
        if ((x > 100 && x < 120) || (x > 300 && x < 310))
            return solid_bits(40, 41);
        return 0;
    });
    destroy_block(305, 200, 40);  // the overhang's tip 306..309 falls
    destroy_block_cube(110, 200, 40);  // the bridge loses 109..111
    ASSERT_EQ(find_floating_pieces(), 1);
    const FloatingPiece& tip = floating_pieces.pieces[0];
    EXPECT_EQ(tip.x_lo, 306);
    EXPECT_EQ(tip.x_hi, 310);
    detach_all(true);
    for (int x = 101; x < 120; x++)
        EXPECT_EQ(is_voxel_solid(x, 200, 40), x < 109 || x > 111) << x;
    for (int x = 301; x < 310; x++)
        EXPECT_EQ(is_voxel_solid(x, 200, 40), x < 305) << x;
}

TEST(FloatingPieces, DetachedModelIsCentredOnThePiece)
{
    // A 3 x 2 x 4 block held by one voxel above the ground.
    load_ground_with([](int x, int y) -> uint64_t {
        if (x >= 10 && x < 13 && y >= 20 && y < 22)
            return solid_bits(40, 44) | (x == 10 && y == 20 ? solid_bits(44, 50) : 0);
        return 0;
    });
    destroy_block(10, 20, 46);
    // The block falls with the part of its stalk above the cut (44..45).
    ASSERT_EQ(find_floating_pieces(), 1);
    int block = 0;
    Sprite sprite{};
    ASSERT_EQ(detach_floating_piece(block, &sprite), 1);
    ASSERT_NE(sprite.model, nullptr);
    const Kv6Model& m = *sprite.model;
    EXPECT_EQ(m.size_x, 3);
    EXPECT_EQ(m.size_y, 2);
    EXPECT_EQ(m.size_z, 6);
    EXPECT_FLOAT_EQ(sprite.position[0], 11.5f);
    EXPECT_FLOAT_EQ(sprite.position[1], 21.0f);
    EXPECT_FLOAT_EQ(sprite.position[2], 43.0f);
    EXPECT_EQ(sprite.axis_x[0], 1.0f);
    EXPECT_EQ(sprite.axis_z[2], 1.0f);
    EXPECT_EQ(m.column_start.size(), 7u);
    EXPECT_EQ(m.column_start.back(), m.voxels.size());
    for (const Kv6Voxel& v : m.voxels)
        EXPECT_NE(v.color & 0xFFFFFF, 0u);
    EXPECT_EQ(detach_floating_piece(block, &sprite), 0);  // already removed
    free_kv6_model(sprite.model);
    EXPECT_EQ(detach_floating_piece(99, nullptr), 0);
    for (int x = 10; x < 13; x++)
        EXPECT_EQ(is_voxel_solid(x, 20, 41), 0);
}

TEST(FloatingPieces, MoreThanAPassHoldsAreCarriedToTheNextPass)
{
    // 40 pillars on the ground; one edit cuts all of them loose.
    load_ground_with([](int x, int y) -> uint64_t {
        return y == 10 && x >= 10 && x < 90 && x % 2 == 0 ? solid_bits(30, 50) : 0;
    });
    edit_box = {10, 90, 10, 11, 49, 50};
    voxel_color_callback = get_earth_color;
    for (int x = 10; x < 90; x++)
        remove_solid_run(begin_column_edit(x, 10));
    finish_column_edits();
    collect_piece_candidates();
    EXPECT_EQ(find_floating_pieces(), MAX_FLOATING_PIECES);
    detach_all(false);
    EXPECT_EQ(find_floating_pieces(), 40 - MAX_FLOATING_PIECES);
    detach_all(false);
    EXPECT_EQ(find_floating_pieces(), 0);
    for (int x = 10; x < 90; x += 2)
        EXPECT_EQ(column_solid_mask[10 * 512 + x], solid_bits(50, 64)) << x;
}

TEST(FloatingPieces, PiecesDoNotHangOnTheOtherSideOfTheMap)
{
    // A beam along the x = 0 edge whose only support is at x 511 through
    // the wrap: it has none.
    load_ground_with([](int x, int y) -> uint64_t {
        if (y == 5 && x == 0)
            return solid_bits(30, 31) | solid_bits(31, 50);
        if (y == 5 && x == 511)
            return solid_bits(30, 31);
        return 0;
    });
    destroy_block(0, 5, 45);
    EXPECT_EQ(find_floating_pieces(), 1);
    EXPECT_EQ(floating_pieces.pieces[0].x_hi, 1);
}

TEST(FloatingPieces, WholeMapSweepRemovesIslandsAndKeepsTheGround)
{
    load_ground_with([](int x, int y) -> uint64_t {
        if (x >= 200 && x < 205 && y >= 200 && y < 203)
            return solid_bits(10, 12);  // an island
        if (x == 300 && y == 300)
            return solid_bits(20, 50);  // a pillar on the ground
        return 0;
    });
    EXPECT_EQ(remove_all_floating_voxels(), 5 * 3 * 2);
    EXPECT_EQ(column_solid_mask[200 * 512 + 200], solid_bits(50, 64));
    EXPECT_EQ(column_solid_mask[300 * 512 + 300], solid_bits(20, 64));
    EXPECT_EQ(remove_all_floating_voxels(), 0);
}
