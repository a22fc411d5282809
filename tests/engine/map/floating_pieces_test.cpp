#include "engine/map/column_edit.h"
#include "engine/map/floating_pieces.h"
#include "engine/map/map_query.h"
#include "engine/map/sprite.h"
#include "engine/map/voxel_storage.h"
#include "shared/map_edits.h"
#include "tests/support/test_maps.h"

#include <gtest/gtest.h>

#include <array>
#include <random>

// Ground from z 50; extra shapes on top of it.
static void load_ground_with(const ColumnShape& extra)
{
    load_test_map(make_map_stream([&](int x, int y) { return solid_bits(50, 64) | extra(x, y); },
                                  [](int x, int y, int z) { return 0x00102030u + (uint32_t)(x + y + z); }));
}

// The model lists its voxels column by column, z ascending, as its column
// index says.
static void expect_indexed_model(const Kv6Model& m)
{
    ASSERT_EQ(m.column_start.size(), (size_t)m.size_x * (size_t)m.size_y + 1);
    ASSERT_EQ(m.column_start.back(), m.voxels.size());
    for (int x = 0; x < m.size_x; x++)
        for (int y = 0; y < m.size_y; y++) {
            size_t at = (size_t)x * (size_t)m.size_y + (size_t)y;
            for (uint32_t v = m.column_start[at]; v < m.column_start[at + 1]; v++) {
                ASSERT_EQ(m.voxels[v].x, x);
                ASSERT_EQ(m.voxels[v].y, y);
                ASSERT_LT(m.voxels[v].z, m.size_z);
                if (v > m.column_start[at]) {
                    ASSERT_GT(m.voxels[v].z, m.voxels[v - 1].z);
                }
            }
        }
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
            expect_indexed_model(*sprite.model);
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
    cut_row_layer(10, 90, 10, 49);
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

TEST(FloatingPieces, ABeamStaysWhenTheSeedBesideItsPillarReachesTheGroundFirst)
{
    // A beam at z 40 along y 200 from a pillar at x 100 to x 130. An edit
    // beside the beam near the pillar seeds the beam's runs at x 101 and
    // 102: the first reaches the pillar at once, and the second must still
    // count the first as joined to the ground.
    load_ground_with([](int x, int y) -> uint64_t {
        if (y != 200)
            return 0;
        if (x == 100)
            return solid_bits(40, 50);
        return x > 100 && x <= 130 ? solid_bits(40, 41) : 0;
    });
    destroy_block(101, 201, 40);
    EXPECT_EQ(find_floating_pieces(), 0);
    for (int x = 101; x <= 130; x++)
        EXPECT_TRUE(is_voxel_solid(x, 200, 40)) << x;
}

TEST(FloatingPieces, APieceEditedAfterTheSearchLeavesItsListedVoxelsAndNothingElse)
{
    // A 4 x 4 plate at z 30..31 on a stalk cut below it; before the piece
    // is taken, a block is built under one corner and another corner voxel
    // is dug out.
    load_ground_with([](int x, int y) -> uint64_t {
        if (x >= 10 && x < 14 && y >= 10 && y < 14)
            return solid_bits(30, 32) | (x == 10 && y == 10 ? solid_bits(32, 50) : 0);
        return 0;
    });
    destroy_block(10, 10, 40);
    ASSERT_EQ(find_floating_pieces(), 1);
    build_block(13, 13, 32, 0x00808080);
    destroy_block(12, 10, 30);
    floating_pieces.pieces[0].handled = 1;
    EXPECT_EQ(detach_floating_piece(0, nullptr), 1);
    purge_floating_pieces();
    EXPECT_EQ(column_solid_mask[13 * 512 + 13], (1ull << 32) | solid_bits(50, 64));
    for (int y = 10; y < 14; y++)
        for (int x = 10; x < 14; x++)
            if (x != 13 || y != 13) {
                EXPECT_EQ(column_solid_mask[y * 512 + x] & solid_bits(0, 40), 0u) << x << "," << y;
            }
    EXPECT_EQ(get_voxel_kind(13, 13, 32), VOXEL_COLORED);
}

// The voxels of shape (a SIDE x SIDE patch of columns above the ground at z
// 50) that a plain flood fill reaches from the ground.
static std::vector<uint64_t> flood_from_ground(const std::vector<uint64_t>& shape, int side)
{
    std::vector<uint64_t> kept(shape.size(), 0);
    std::vector<std::array<int, 3>> stack;
    for (int i = 0; i < side * side; i++)
        if (shape[i] >> 49 & 1) {
            kept[i] |= 1ull << 49;
            stack.push_back({i % side, i / side, 49});
        }
    const int step[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    while (!stack.empty()) {
        auto [x, y, z] = stack.back();
        stack.pop_back();
        for (const auto& s : step) {
            int nx = x + s[0], ny = y + s[1], nz = z + s[2];
            if (nx < 0 || ny < 0 || nx >= side || ny >= side || nz < 0 || nz > 49)
                continue;
            uint64_t bit = 1ull << nz;
            if ((shape[ny * side + nx] & bit) && !(kept[ny * side + nx] & bit)) {
                kept[ny * side + nx] |= bit;
                stack.push_back({nx, ny, nz});
            }
        }
    }
    return kept;
}

// Random shapes over the ground are cut at random; after each cut and the
// searches it needs, the map holds exactly the voxels a plain flood fill
// from the ground keeps, and every voxel with an open face is coloured. The
// shapes give columns of several runs, runs that touch two runs of a
// neighbour, and pieces of every size.
TEST(FloatingPieces, SearchAndRemovalAgreeWithAFloodFillFromTheGround)
{
    constexpr int X0 = 100, SIDE = 40, TOP = 12;
    std::mt19937 rng(77);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int round = 0; round < 4; round++) {
        std::vector<uint64_t> shape(SIDE * SIDE, 0);
        for (int box = 0; box < 60; box++) {
            int x = pick(0, SIDE - 1), y = pick(0, SIDE - 1), z = pick(TOP, 49);
            int w = pick(1, box < 10 ? 30 : 6), d = pick(1, box < 10 ? 30 : 6), h = pick(1, box % 5 == 0 ? 40 : 3);
            for (int j = y; j < std::min(y + d, SIDE); j++)
                for (int i = x; i < std::min(x + w, SIDE); i++)
                    shape[j * SIDE + i] |= solid_bits(z, std::min(z + h, 50));
        }
        load_ground_with([&](int x, int y) -> uint64_t {
            if (x < X0 || y < X0 || x >= X0 + SIDE || y >= X0 + SIDE)
                return 0;
            return shape[(y - X0) * SIDE + (x - X0)];
        });
        remove_all_floating_voxels();  // what hung from the start
        shape = flood_from_ground(shape, SIDE);
        for (int cut = 0; cut < 40; cut++) {
            // The cuts stay above the ground, which holds z 50 everywhere.
            int x = X0 + pick(0, SIDE - 1), y = X0 + pick(0, SIDE - 1), z = pick(TOP, 48);
            destroy_block_cube(x, y, z);
            for (int j = std::max(y - 1 - X0, 0); j < std::min(y + 2 - X0, SIDE); j++)
                for (int i = std::max(x - 1 - X0, 0); i < std::min(x + 2 - X0, SIDE); i++)
                    shape[j * SIDE + i] &= ~solid_bits(z - 1, z + 2);
            shape = flood_from_ground(shape, SIDE);
            // Each pass takes a bounded number of seeds and pieces.
            while (!piece_candidates.empty() || floating_pieces.count > 0) {
                find_floating_pieces();
                detach_all(cut % 2 == 0);
            }
            for (int j = 0; j < SIDE; j++)
                for (int i = 0; i < SIDE; i++)
                    ASSERT_EQ(column_solid_mask[(j + X0) * 512 + i + X0], shape[j * SIDE + i] | solid_bits(50, 64))
                        << "round " << round << " cut " << cut << " column " << i + X0 << "," << j + X0;
        }
        expect_exposed_voxels_coloured(X0 - 1, X0 + SIDE + 1, X0 - 1, X0 + SIDE + 1);
    }
}
