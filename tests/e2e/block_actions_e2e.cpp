// Block actions on the real server: bounds, the spade's reach and the
// flood limit.
#include "tests/e2e/game_server_fixture.h"

#include <cmath>
#include <cstring>

namespace {

class BlockActionsE2e : public GameServerTest {
protected:
    void SetUp() override
    {
        GameServerTest::SetUp();
        start();
        ASSERT_EQ(join(2, 0), 0);
        ASSERT_EQ(join(3, 0), 0); // watches
    }

    void use_tool(int tool)
    {
        const SetTool message{MSG_SET_TOOL, 0, (uint8_t)tool};
        bot_send(bot(2), &message, sizeof message);
    }

    // True when bot 3 saw the action from bot 2.
    bool acted(int action, int x, int y, int z)
    {
        size_t from = mark(3);
        const BlockAction a{MSG_BLOCK_ACTION, 0, (uint8_t)action, 0, x, y, z};
        bot_send(bot(2), &a, sizeof a);
        // A marker after it: once the marker's relay is in, so would be the action's.
        const ColorMessage marker{MSG_BLOCK_COLOR, 0, 1, 2, 3};
        bot_send(bot(2), &marker, sizeof marker);
        EXPECT_GE(wait_for(3, MSG_BLOCK_COLOR, from), 0);
        return !find_bot_messages(bot(3), MSG_BLOCK_ACTION, from).empty();
    }
};

} // namespace

TEST_F(BlockActionsE2e, BoundsOfTheMap)
{
    use_tool(TOOL_BLOCK);
    EXPECT_TRUE(acted(BLOCK_DESTROY, 300, 300, 62));
    EXPECT_TRUE(acted(BLOCK_DESTROY, 300, 300, 61));
    EXPECT_TRUE(acted(BLOCK_BUILD, 511, 511, 0));
    EXPECT_FALSE(acted(BLOCK_DESTROY, 300, 300, 63));
    EXPECT_FALSE(acted(BLOCK_DESTROY, 300, 300, -1));
    EXPECT_FALSE(acted(BLOCK_DESTROY, 512, 300, 40));
    EXPECT_FALSE(acted(BLOCK_DESTROY, 300, -1, 40));
    EXPECT_FALSE(acted(BLOCK_DESTROY_CUBE, 300, 300, 40));
}

// The spade reaches a voxel whose centre lies within 4 on every axis of
// the player's position.
TEST_F(BlockActionsE2e, SpadeReach)
{
    float p[3];
    ASSERT_TRUE(get_own_position(2, p));
    ASSERT_EQ(p[0], std::floor(p[0]) + 0.5f); // a spawn stands on a column's centre
    // A spawn may lie within reach of the map's edge, where a cell 4 away
    // is outside the map; the reach is tried in the middle of his area.
    ASSERT_TRUE(walk_to({{2, 64.5f, 256.5f}}));
    ASSERT_TRUE(get_own_position(2, p));
    use_tool(TOOL_SPADE);
    int x = (int)std::floor(p[0]), y = (int)std::floor(p[1]);
    EXPECT_TRUE(acted(BLOCK_DESTROY, x + 4, y, E2E_GROUND_Z));
    EXPECT_TRUE(acted(BLOCK_DESTROY, x - 4, y, E2E_GROUND_Z));
    EXPECT_FALSE(acted(BLOCK_DESTROY, x + 5, y, E2E_GROUND_Z));

    const PositionData moved{MSG_POSITION_DATA, {}, p[0] - 0.01f, p[1], p[2]};
    bot_send(bot(2), &moved, sizeof moved);
    ASSERT_TRUE(wait_until([&] {
        float now[3];
        return get_own_position(2, now) && now[0] == p[0] - 0.01f;
    }));
    EXPECT_FALSE(acted(BLOCK_DESTROY, x + 4, y + 1, E2E_GROUND_Z)); // 4.01 away
    EXPECT_TRUE(acted(BLOCK_DESTROY, x - 4, y + 1, E2E_GROUND_Z));  // 3.99 away
}

// The twelfth spade report before the counter falls kicks: everybody is
// told, and the kicked address gets no answer when it comes back.
TEST_F(BlockActionsE2e, FloodOfDigsKicks)
{
    use_tool(TOOL_SPADE);
    float p[3];
    ASSERT_TRUE(get_own_position(2, p));
    int x = (int)std::floor(p[0]), y = (int)std::floor(p[1]);
    int kicked = slot(2);
    for (int i = 0; i < 12; i++) {
        const BlockAction a{MSG_BLOCK_ACTION, 0, BLOCK_DESTROY, 0, x, y + i % 2, E2E_GROUND_Z - 1};
        bot_send(bot(2), &a, sizeof a);
    }
    ASSERT_GE(wait_for(3, MSG_PLAYER_LEFT, 0), 0);
    EXPECT_EQ(find_bot_messages(bot(3), MSG_BLOCK_ACTION).size(), 11u);
    EXPECT_EQ(find_bot_messages(bot(3), MSG_PLAYER_NOTICE)[0]->bytes,
              (std::vector<uint8_t>{MSG_PLAYER_NOTICE, (uint8_t)kicked, TEXT_PLAYER_KICKED}));
    bot_abandon(bot(2));
    BotClient again;
    BotOptions options;
    options.bind_address = "127.0.0.2";
    options.connect_timeout_ms = 3000;
    if (bot_connect(&again, "127.0.0.1", E2E_GAME_PORT, options) == 0) {
        EXPECT_LT(bot_wait_for_message(&again, MSG_MAP_START, 2000), 0);
    }
    bot_close(&again);
}
