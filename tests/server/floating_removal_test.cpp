/*
 * Checks that voxels without a connection to the ground vanish, both in the sweep over a fresh map
 * and in the per-tick update after an edit. Each test builds a map from column masks, runs the
 * removal and reads the masks back; floating_pieces.count must end at 0, so nothing is left behind
 * as a moving piece.
 */
#include "engine/map/floating_pieces.h"
#include "engine/map/map_query.h"
#include "engine/map/map_stream.h"
#include "engine/map/voxel_storage.h"
#include "server/floating_removal.h"
#include "shared/map_edits.h"
#include "tests/support/test_maps.h"

#include <gtest/gtest.h>

static std::vector<uint8_t> current_stream()
{
    std::vector<uint8_t> out(get_map_stream_size());
    copy_map_stream(out.data(), out.size());
    return out;
}

TEST(ServerFloatingPieces, StartUpSweepDropsIslandsBeforeTheMapIsSent)
{
    load_test_map(make_map_stream(
        [](int x, int y) -> uint64_t {
            uint64_t ground = solid_bits(50, 64);
            // Layers 10 to 13 are solid and the ground starts at 50, so air separates them.
            if (x >= 100 && x < 110 && y >= 100 && y < 104)
                ground |= solid_bits(10, 14);  // floating island
            if (x == 0 && y == 300)
                ground |= solid_bits(20, 22);  // a loose piece on the map's edge
            // Layers 30 to 49 meet the ground at 50, making one run from 30 to 63 that must
            // survive.
            if (x == 200 && y == 200)
                ground |= solid_bits(30, 50);  // tower on the ground
            return ground;
        },
        [](int, int, int) { return 0x00405060u; }));
    sweep_floating_pieces();
    // Columns are indexed y * 512 + x.
    EXPECT_EQ(column_solid_mask[100 * 512 + 100], solid_bits(50, 64));
    EXPECT_EQ(column_solid_mask[300 * 512 + 0], solid_bits(50, 64));
    EXPECT_EQ(column_solid_mask[200 * 512 + 200], solid_bits(30, 64));
    EXPECT_EQ(floating_pieces.count, 0);
    std::vector<uint8_t> sent = current_stream();
    EXPECT_EQ(validate_map_stream(sent.data(), sent.size(), nullptr), MAP_OK);
}

TEST(ServerFloatingPieces, CutPillarIsGoneInTheSameTickAndQuietTicksChangeNothing)
{
    load_test_map(make_map_stream(
        [](int x, int y) -> uint64_t { return solid_bits(50, 64) | (x == 40 && y == 40 ? solid_bits(20, 50) : 0); },
        [](int, int, int) { return 0x00405060u; }));
    std::vector<uint8_t> before = current_stream();
    update_floating_pieces();
    EXPECT_EQ(current_stream(), before);
    // Layer 49 is the pillar's only contact with the ground, so layers 20 to 48 lose their
    // support.
    destroy_block(40, 40, 49);
    update_floating_pieces();
    EXPECT_EQ(column_solid_mask[40 * 512 + 40], solid_bits(50, 64));
    EXPECT_EQ(floating_pieces.count, 0);
}
