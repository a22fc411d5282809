#include "engine/map/map_query.h"
#include "server/server_state.h"
#include "shared/player.h"
#include "tests/server/server_harness.h"

#include <cstring>
#include <ctime>

namespace {

// A joined player standing on the slab map (ground from z 40), with a
// watcher; the player's position is set by the test and kept by freezing
// his movement (he stands, so the tick does not move him).
class BlockActionsTest : public ServerHarnessTest {
protected:
    void SetUp() override
    {
        ServerHarnessTest::SetUp();
        start();
        ASSERT_EQ(join_harness_bot(&harness, &bots[0], 2, 0), 0);
        ASSERT_EQ(connect_harness_bot(&harness, &bots[1], 3), 0);
    }

    // Sends the action; true when it reached the watcher as sent, with the
    // sender's slot.
    bool act(int tool, int action, int x, int y, int z, int wait_ms = 2000)
    {
        players[0].tool = tool;
        size_t from = bots[1].received.size();
        const BlockAction a{MSG_BLOCK_ACTION, 17, (uint8_t)action, 0, x, y, z};
        bot_send_raw(&bots[0], &a, sizeof a);
        bool seen = run_harness_until(&harness, {}, [&] {
            return !find_bot_messages(&bots[1], MSG_BLOCK_ACTION, from).empty();
        }, wait_ms);
        if (!seen)
            return false;
        BlockAction got;
        memcpy(&got, find_bot_messages(&bots[1], MSG_BLOCK_ACTION, from)[0]->bytes.data(), sizeof got);
        EXPECT_EQ(got.player, 0);
        EXPECT_EQ(got.x, x);
        EXPECT_EQ(got.z, z);
        return true;
    }

    // Stands player 0 at (x, y) on the ground.
    void stand_at(float x, float y)
    {
        Player& p = players[0];
        p.position[0] = p.eye[0] = x;
        p.position[1] = p.eye[1] = y;
        p.position[2] = p.eye[2] = 40.0f - 2.25f;
        p.velocity[0] = p.velocity[1] = p.velocity[2] = 0.0f;
    }
};

} // namespace

TEST_F(BlockActionsTest, BoundsAndSpadeReach)
{
    stand_at(100.5f, 100.5f);
    EXPECT_TRUE(act(TOOL_BLOCK, BLOCK_BUILD, 300, 300, 62));
    EXPECT_TRUE(act(TOOL_BLOCK, BLOCK_BUILD, 300, 301, 61));
    EXPECT_FALSE(act(TOOL_BLOCK, BLOCK_BUILD, 300, 302, 63, 300));
    EXPECT_FALSE(act(TOOL_BLOCK, BLOCK_BUILD, -1, 302, 30, 300));
    EXPECT_FALSE(act(TOOL_BLOCK, BLOCK_BUILD, 512, 302, 30, 300));
    EXPECT_FALSE(act(TOOL_BLOCK, BLOCK_DESTROY_CUBE, 300, 302, 30, 300));
    EXPECT_EQ(is_voxel_solid(300, 300, 62), 1);
    EXPECT_EQ(is_voxel_solid(300, 301, 61), 1);

    // The voxel centre within 4 of the position on every axis.
    const float z = players[0].position[2];
    stand_at(100.5f + 4.0f, 100.5f);
    EXPECT_TRUE(act(TOOL_SPADE, BLOCK_DESTROY, 100, 100, 40));
    stand_at(100.5f + 4.01f, 100.5f);
    EXPECT_FALSE(act(TOOL_SPADE, BLOCK_DESTROY, 100, 101, 40, 300));
    stand_at(100.5f, 100.5f);
    players[0].position[2] = z - 4.5f; // 41.5 - (37.75 - 4.5) > 4
    EXPECT_FALSE(act(TOOL_SPADE, BLOCK_DESTROY, 100, 101, 41, 300));
    // Other tools have no reach.
    stand_at(100.5f, 100.5f);
    EXPECT_TRUE(act(TOOL_BLOCK, BLOCK_DESTROY, 200, 200, 40));
    EXPECT_EQ(is_voxel_solid(100, 100, 40), 0);
    EXPECT_EQ(is_voxel_solid(100, 101, 40), 1);
    EXPECT_EQ(is_voxel_solid(200, 200, 40), 0);
}

TEST_F(BlockActionsTest, BlocksAmmunitionAndTheOwnHalf)
{
    Player& p = players[0];
    stand_at(100.5f, 100.5f);
    p.blocks = 0;
    EXPECT_FALSE(act(TOOL_BLOCK, BLOCK_BUILD, 100, 100, 39, 300));
    EXPECT_EQ(is_voxel_solid(100, 100, 39), 0);
    p.blocks = 50;
    EXPECT_TRUE(act(TOOL_SPADE, BLOCK_DESTROY, 100, 100, 40));
    EXPECT_EQ(p.blocks, 50);
    p.blocks = 10;
    EXPECT_TRUE(act(TOOL_SPADE, BLOCK_DESTROY, 101, 100, 40));
    EXPECT_EQ(p.blocks, 11);
    EXPECT_TRUE(act(TOOL_BLOCK, BLOCK_DESTROY, 102, 100, 40));
    EXPECT_EQ(p.blocks, 11); // only the spade gains blocks

    p.clip = 0;
    EXPECT_FALSE(act(TOOL_WEAPON, BLOCK_DESTROY, 103, 100, 40, 300));
    p.clip = 1;
    EXPECT_TRUE(act(TOOL_WEAPON, BLOCK_DESTROY, 103, 100, 40));
    EXPECT_EQ(p.clip, 1); // firing spends the rounds, not the report

    p.own_half_destroy_time = 0;
    EXPECT_TRUE(act(TOOL_BLOCK, BLOCK_DESTROY, 256, 100, 40));
    EXPECT_EQ(p.own_half_destroy_time, 0);
    EXPECT_TRUE(act(TOOL_BLOCK, BLOCK_DESTROY, 255, 100, 40));
    EXPECT_GE(p.own_half_destroy_time, (int64_t)time(nullptr) - 1);
}

// A column dig aimed at air or at a voxel inside the ground is dropped: the
// clients would skip it, and the maps must not diverge.
TEST_F(BlockActionsTest, ColumnDigsOnlyOnAColouredVoxel)
{
    stand_at(100.5f, 100.5f);
    EXPECT_FALSE(act(TOOL_BLOCK, BLOCK_DESTROY_COLUMN, 100, 100, 30, 300)); // air
    EXPECT_FALSE(act(TOOL_BLOCK, BLOCK_DESTROY_COLUMN, 100, 100, 50, 300)); // hidden
    EXPECT_EQ(is_voxel_solid(100, 100, 49), 1);
    EXPECT_TRUE(act(TOOL_BLOCK, BLOCK_DESTROY_COLUMN, 100, 100, 41));
    for (int z = 40; z <= 42; z++)
        EXPECT_EQ(is_voxel_solid(100, 100, z), 0) << z;
    EXPECT_EQ(is_voxel_solid(100, 100, 43), 1);
}

// With the counter at 0, the twelfth non-gun report before the decay kicks;
// gun shots at blocks never count.
TEST_F(BlockActionsTest, FloodOfReportsKicksButGunShotsNever)
{
    stand_at(100.5f, 100.5f);
    Player& p = players[0];
    p.clip = 10;
    for (int i = 0; i < 30; i++)
        EXPECT_TRUE(act(TOOL_WEAPON, BLOCK_DESTROY, 300 + i, 100, 40));
    EXPECT_EQ(p.spam_count, 0);

    p.spam_count = 0;
    p.tool = TOOL_BLOCK;
    for (int i = 0; i < 12; i++) {
        const BlockAction a{MSG_BLOCK_ACTION, 0, BLOCK_DESTROY, 0, 300 + i, 200, 40};
        bot_send_raw(&bots[0], &a, sizeof a);
    }
    ASSERT_TRUE(run_harness_until(&harness, {}, [&] { return !p.connected; }));
    EXPECT_EQ(find_bot_messages(&bots[1], MSG_BLOCK_ACTION).size(), 30u + 11u);
    ASSERT_TRUE(run_harness_until(&harness, {}, [&] { return !find_bot_messages(&bots[1], MSG_PLAYER_LEFT).empty(); }));
    EXPECT_EQ(find_bot_messages(&bots[1], MSG_PLAYER_NOTICE)[0]->bytes, (std::vector<uint8_t>{MSG_PLAYER_NOTICE, 0, TEXT_PLAYER_KICKED}));
    ENetAddress own;
    enet_address_set_host(&own, "127.0.0.2");
    EXPECT_EQ(last_kicked_address, own.host);
}
