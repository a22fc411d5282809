// The map on the real server and in its clients: scripted edits, pieces
// that lose their support, and newcomers whose stream was taken while
// edits went on, all end with the same map; and a reused slot cannot act
// for its previous player.
#include "tests/e2e/game_server_fixture.h"


#include <cstring>

namespace {

using MapE2e = GameServerTest;

void send_action(BotClient* bot, int action, int x, int y, int z)
{
    const BlockAction a{MSG_BLOCK_ACTION, 0, (uint8_t)action, 0, x, y, z};
    bot_send(bot, &a, sizeof a);
}

} // namespace

// After builds, digs, digs aimed at air and inside the ground, and a pillar
// cut at its foot, the map of a client that applied every broadcast and a
// fresh download agree on every solid voxel and on which are coloured.
TEST_F(MapE2e, EveryClientEndsWithTheServersMap)
{
    start();
    ASSERT_EQ(join(2, 0), 0); // edits
    ASSERT_EQ(load(3), 0);    // applies every broadcast
    const SetTool block_tool{MSG_SET_TOOL, 0, TOOL_BLOCK};
    bot_send(bot(2), &block_tool, sizeof block_tool);

    auto act = [&](int action, int x, int y, int z) { act_slowly(2, action, x, y, z); };
    const int g = E2E_GROUND_Z;
    // A pillar of five blocks, then its foot dug away: the rest falls.
    for (int z = g - 1; z >= g - 5; z--)
        act(BLOCK_BUILD, 300, 300, z);
    act(BLOCK_DESTROY, 300, 300, g - 1);
    // A bridge between two pillars, cut in the middle: each half stays.
    for (int z = g - 1; z >= g - 3; z--) {
        act(BLOCK_BUILD, 310, 300, z);
        act(BLOCK_BUILD, 314, 300, z);
    }
    for (int x = 311; x <= 313; x++)
        act(BLOCK_BUILD, x, 300, g - 3);
    act(BLOCK_DESTROY, 312, 300, g - 3);
    // Digs: into the ground, aimed at air, inside the ground, at the
    // border of the map.
    act(BLOCK_DESTROY_COLUMN, 320, 300, g + 1);
    act(BLOCK_DESTROY_COLUMN, 322, 300, g - 10);
    act(BLOCK_DESTROY_COLUMN, 324, 300, g + 10);
    act(BLOCK_DESTROY, 0, 0, g);
    act(BLOCK_DESTROY, 326, 300, g - 20); // the last one: air
    ASSERT_TRUE(wait_until([&] {
        std::vector<const BotMessage*> got = find_bot_messages(bot(3), MSG_BLOCK_ACTION);
        BlockAction last{};
        if (!got.empty())
            memcpy(&last, got.back()->bytes.data(), sizeof last);
        return last.x == 326;
    }));

    // Two column digs were dropped: aimed at air and inside the ground.
    int column_digs = 0;
    for (const BotMessage* m : find_bot_messages(bot(3), MSG_BLOCK_ACTION))
        column_digs += m->bytes[2] == BLOCK_DESTROY_COLUMN;
    EXPECT_EQ(column_digs, 1);

    ASSERT_EQ(load(4), 0);
    std::vector<uint8_t> columns;
    ASSERT_EQ(get_bot_map(bot(4), &columns), 0);
    MapVoxels fresh, replayed;
    ASSERT_TRUE(describe_map_stream(columns, &fresh));
    ASSERT_EQ(replay_bot_map(bot(3), &replayed), 0);
    std::string first;
    EXPECT_EQ(count_map_differences(replayed, fresh, &first), 0) << first;
    // The pillar is gone, the halves of the bridge stand.
    EXPECT_EQ(fresh.solid[300 * 512 + 300] & (1ull << (g - 3)), 0u);
    EXPECT_NE(fresh.solid[300 * 512 + 311] & (1ull << (g - 3)), 0u);
    EXPECT_NE(fresh.solid[300 * 512 + 313] & (1ull << (g - 3)), 0u);
}

// Newcomers whose stream is copied while another player keeps editing see
// the edits after their map and end with the server's map.
TEST_F(MapE2e, NewcomersDuringEditsConverge)
{
    // Hills in noisy colours keep the compression busy for a while.
    auto height = [](int x, int y) { return 30 + (x * 13 + y * 7 + (x * y) % 11) % 20; };
    std::vector<uint8_t> hills = make_map_stream(
        [&](int x, int y) { return solid_bits(height(x, y), 63); },
        [](int x, int y, int z) { return (uint32_t)(x * 2654435761u ^ y * 40503u ^ z * 977u) & 0xFFFFFF; });
    int tops[5];
    for (int i = 0; i < 5; i++)
        tops[i] = height(250 + i * 2, 250);
    start("", hills);
    ASSERT_EQ(join(2, 0), 0);
    const SetTool block_tool{MSG_SET_TOOL, 0, TOOL_BLOCK};
    bot_send(bot(2), &block_tool, sizeof block_tool);

    char address[32];
    for (int n = 3; n <= 5; n++) {
        snprintf(address, sizeof address, "127.0.0.%d", n);
        BotOptions options;
        options.bind_address = address;
        ASSERT_EQ(bot_begin_connect(bot(n), "127.0.0.1", E2E_GAME_PORT, options), 0);
    }
    // Ten reports stay under the flood limit: a block on the ground of
    // each column, the second of each pair dug again.
    for (int i = 0; i < 10; i++) {
        int x = 250 + i / 2 * 2;
        send_action(bot(2), i % 2 ? BLOCK_DESTROY : BLOCK_BUILD, x, 250, tops[i / 2] - 1);
        service_for(40);
    }
    ASSERT_TRUE(wait_until([&] { return slot(3) >= 0 && slot(4) >= 0 && slot(5) >= 0; }, 60000));
    service_for(1000);

    ASSERT_EQ(load(6), 0);
    std::vector<uint8_t> columns;
    ASSERT_EQ(get_bot_map(bot(6), &columns), 0);
    MapVoxels fresh;
    ASSERT_TRUE(describe_map_stream(columns, &fresh));
    for (int n = 3; n <= 5; n++) {
        MapVoxels replayed;
        ASSERT_EQ(replay_bot_map(bot(n), &replayed), 0);
        std::string first;
        EXPECT_EQ(count_map_differences(replayed, fresh, &first), 0) << "bot " << n << ": " << first;
    }
}

// A player leaves while alive; a newcomer takes his slot and, before he
// joins, can neither act nor speak for him.
TEST_F(MapE2e, AReusedSlotCannotActBeforeItJoins)
{
    start();
    ASSERT_EQ(join(2, 0), 0); // watches
    ASSERT_EQ(join(3, 0), 0);
    int reused = slot(3);
    bot_close(bot(3));
    ASSERT_GE(wait_for(2, MSG_PLAYER_LEFT, 0), 0);
    ASSERT_EQ(load(4), 0);
    ASSERT_EQ(slot(4), reused);

    size_t from = mark(2);
    const InputData input{MSG_INPUT_DATA, 0, {}, INPUT_FORWARD | INPUT_USE, {}};
    const SetTool tool{MSG_SET_TOOL, 0, TOOL_BLOCK};
    const ColorMessage color{MSG_BLOCK_COLOR, 0, 5, 5, 5};
    const BlockAction build{MSG_BLOCK_ACTION, 0, BLOCK_BUILD, 0, 300, 300, E2E_GROUND_Z - 1};
    const HitReport hit{MSG_HIT, (uint8_t)slot(2), HIT_HEAD};
    const GrenadeThrow grenade{MSG_GRENADE_THROW, 0, {}, 1.0f, 0, 0, 0, 0, 0, 0};
    const PositionData position{MSG_POSITION_DATA, {}, 1.0f, 1.0f, 1.0f};
    for (const auto& [record, length] :
         {std::pair<const void*, size_t>{&input, sizeof input}, {&tool, sizeof tool}, {&color, sizeof color},
          {&build, sizeof build}, {&hit, sizeof hit}, {&grenade, sizeof grenade}, {&position, sizeof position}})
        bot_send_raw(bot(4), record, length);
    service_for(E2E_QUIET_MS * 2);
    for (size_t i = from; i < bot(2)->received.size(); i++) {
        int id = bot(2)->received[i].id;
        EXPECT_TRUE(id == MSG_WORLD_UPDATE) << "got id " << id;
        if (id == MSG_WORLD_UPDATE) {
            float entry[3];
            memcpy(entry, bot(2)->received[i].bytes.data() + 4 + 24 * reused, 12);
            EXPECT_EQ(entry[0], 0.0f);
        }
    }
    EXPECT_TRUE(find_bot_messages(bot(4), MSG_POSITION_DATA).empty());
}
