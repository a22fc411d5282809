#include "engine/map/map_query.h"
#include "engine/map/map_stream.h"
#include "engine/map/voxel_storage.h"
#include "server/landscape.h"
#include "server/map_transfer.h"
#include "server/peer_send.h"
#include "server/player_messages.h"
#include "shared/map_edits.h"
#include "shared/map_setup.h"
#include "shared/player.h"
#include "tests/server/server_harness.h"
#include "tests/support/bot_map.h"
#include "tests/support/test_maps.h"

#include <cstring>
#include <system_error>

namespace {

std::vector<uint8_t> get_server_columns()
{
    std::vector<uint8_t> columns(get_map_stream_size());
    copy_map_stream(columns.data(), columns.size());
    return columns;
}

MapVoxels describe_columns(const std::vector<uint8_t>& columns)
{
    MapVoxels voxels;
    EXPECT_TRUE(describe_map_stream(columns, &voxels));
    return voxels;
}

// A landscape takes the worker long enough to compress that edits can land
// while a newcomer's stream is on its way.
std::vector<uint8_t> make_landscape_columns()
{
    EXPECT_EQ(generate_landscape(4321), 0);
    EXPECT_EQ(setup_received_map(), 0);
    return get_server_columns();
}

class MapTransferTest : public ServerHarnessTest {
protected:
    // A test that lowers the stream limit leaves it as it was, whatever an
    // assertion cut short.
    void TearDown() override
    {
        ServerHarnessTest::TearDown();
        map_stream_limit = MAP_STREAM_MAX_BYTES;
    }

    // Builds one block with the block tool at a column of slot 0's own.
    void build_from_bot0(int x, int y)
    {
        players[0].tool = TOOL_BLOCK;
        players[0].blocks = 50;
        int z = get_column_top_z(x, y) - 1;
        const BlockAction a{MSG_BLOCK_ACTION, 0, BLOCK_BUILD, 0, x, y, z};
        bot_send_raw(&bots[0], &a, sizeof a);
    }

    // Checks that bot's messages since its latest MapStart are the chunks,
    // its ExistingPlayers and StateData, and only then anything else.
    void expect_stream_first(const BotClient& bot)
    {
        size_t start = 0;
        for (size_t i = 0; i < bot.received.size(); i++)
            if (bot.received[i].id == MSG_MAP_START)
                start = i;
        size_t i = start + 1;
        while (i < bot.received.size() && bot.received[i].id == MSG_MAP_CHUNK)
            i++;
        while (i < bot.received.size() && bot.received[i].id == MSG_EXISTING_PLAYER)
            i++;
        ASSERT_LT(i, bot.received.size());
        EXPECT_EQ(bot.received[i].id, MSG_STATE_DATA);
        for (size_t j = start + 1; j < i; j++)
            EXPECT_NE(bot.received[j].id, MSG_BLOCK_ACTION);
    }
};

} // namespace

// Edits made after a newcomer's copy was taken reach him after his
// StateData, and his map converges on the server's.
TEST_F(MapTransferTest, EditsDuringTheTransferReachTheNewcomerAfterHisMap)
{
    start(MODE_CTF, make_landscape_columns());
    ASSERT_EQ(join_harness_bot(&harness, &bots[0], 2, 0), 0);

    ASSERT_EQ(bot_begin_connect(&bots[1], "127.0.0.1", harness.port, BotOptions{CLIENT_CONNECT_DATA, "127.0.0.3"}), 0);
    ASSERT_TRUE(run_harness_until(&harness, {}, [] { return players[1].connected != 0; }));
    EXPECT_TRUE(is_map_transfer_pending(1));
    for (int i = 0; i < 5; i++)
        build_from_bot0(200 + 3 * i, 200);
    ASSERT_TRUE(run_harness_until(&harness, {}, [&] { return get_bot_slot(&bots[1]) == 1; }));
    for (int i = 0; i < 5; i++)
        build_from_bot0(200 + 3 * i, 203);
    ASSERT_TRUE(run_harness_until(&harness, {}, [&] {
        return find_bot_messages(&bots[1], MSG_BLOCK_ACTION).size() == 10;
    }));

    expect_stream_first(bots[1]);
    std::vector<uint8_t> server = get_server_columns();
    MapVoxels replayed;
    ASSERT_EQ(replay_bot_map(&bots[1], &replayed), 0);
    std::string first;
    EXPECT_EQ(count_map_differences(replayed, describe_columns(server), &first), 0) << first;
}

// While the map is unchanged newcomers share one stream; an edit makes the
// next newcomer's stream new.
TEST_F(MapTransferTest, NewcomersShareTheStreamUntilTheMapChanges)
{
    start();
    ASSERT_EQ(join_harness_bot(&harness, &bots[0], 2, 0), 0);
    ASSERT_EQ(connect_harness_bot(&harness, &bots[1], 3), 0);
    EXPECT_EQ(get_bot_map_stream(&bots[0]), get_bot_map_stream(&bots[1]));
    build_from_bot0(300, 300);
    ASSERT_TRUE(run_harness_until(&harness, {}, [&] { return !find_bot_messages(&bots[1], MSG_BLOCK_ACTION).empty(); }));
    ASSERT_EQ(connect_harness_bot(&harness, &bots[2], 4), 0);
    EXPECT_NE(get_bot_map_stream(&bots[2]), get_bot_map_stream(&bots[1]));
    std::vector<uint8_t> columns;
    ASSERT_EQ(get_bot_map(&bots[2], &columns), 0);
    EXPECT_EQ(count_map_differences(describe_columns(columns), describe_columns(get_server_columns())), 0);
}

// A map change sends every peer MapStart, the whole new stream and
// StateData before anything else; a newcomer still waiting for his first
// stream gets the new one.
TEST_F(MapTransferTest, MapChangeSendsTheNewStreamToEverybodyFirst)
{
    start(MODE_CTF, make_landscape_columns());
    ASSERT_EQ(join_harness_bot(&harness, &bots[0], 2, 0), 0);
    ASSERT_EQ(bot_begin_connect(&bots[1], "127.0.0.1", harness.port, BotOptions{CLIENT_CONNECT_DATA, "127.0.0.3"}), 0);
    ASSERT_TRUE(run_harness_until(&harness, {}, [] { return players[1].connected != 0; }));

    std::vector<uint8_t> next = make_slab_map(30, 32, 0x223344);
    ASSERT_EQ(load_map_stream(next.data(), next.size()), 0);
    for (Player& p : players)
        p.team = TEAM_NONE;
    send_map(nullptr);
    send_state_data(nullptr);
    ASSERT_TRUE(run_harness_until(&harness, {}, [&] {
        return get_bot_slot(&bots[1]) == 1 && find_bot_messages(&bots[0], MSG_STATE_DATA).size() == 2;
    }));
    MapVoxels expected = describe_columns(get_server_columns());
    for (BotClient* bot : {&bots[0], &bots[1]}) {
        expect_stream_first(*bot);
        std::vector<uint8_t> columns;
        ASSERT_EQ(get_bot_map(bot, &columns), 0);
        EXPECT_EQ(count_map_differences(describe_columns(columns), expected), 0);
    }
}

// A newcomer who leaves mid-stream frees his slot without a PlayerLeft;
// the next newcomer takes the slot and gets a whole map.
TEST_F(MapTransferTest, LeavingMidStreamFreesTheSlot)
{
    start(MODE_CTF, make_landscape_columns());
    ASSERT_EQ(join_harness_bot(&harness, &bots[0], 2, 0), 0);
    ASSERT_EQ(bot_begin_connect(&bots[1], "127.0.0.1", harness.port, BotOptions{CLIENT_CONNECT_DATA, "127.0.0.3"}), 0);
    ASSERT_TRUE(run_harness_until(&harness, {}, [&] { return !find_bot_messages(&bots[1], MSG_MAP_CHUNK).empty(); }));
    enet_peer_disconnect(bots[1].peer, 0);
    ASSERT_TRUE(run_harness_until(&harness, {}, [] { return !players[1].connected; }));
    EXPECT_FALSE(is_map_transfer_pending(1));
    ASSERT_EQ(connect_harness_bot(&harness, &bots[2], 4), 0);
    EXPECT_EQ(get_bot_slot(&bots[2]), 1);
    std::vector<uint8_t> columns;
    EXPECT_EQ(get_bot_map(&bots[2], &columns), 0);
    EXPECT_TRUE(find_bot_messages(&bots[0], MSG_PLAYER_LEFT).empty());
}

// A stream that cannot be made drops only the newcomer it was for.
TEST_F(MapTransferTest, AFailedCompressionDropsOnlyThatNewcomer)
{
    start();
    ASSERT_EQ(join_harness_bot(&harness, &bots[0], 2, 0), 0);
    build_from_bot0(300, 300); // a new map revision: the next stream is made anew
    ASSERT_TRUE(run_harness_until(&harness, {}, [&] { return !find_bot_messages(&bots[0], MSG_BLOCK_ACTION).empty(); }));
    map_stream_limit = 1;
    ASSERT_EQ(bot_begin_connect(&bots[1], "127.0.0.1", harness.port, BotOptions{CLIENT_CONNECT_DATA, "127.0.0.3"}), 0);
    testing::internal::CaptureStderr();
    bool dropped = run_harness_until(&harness, {}, [&] { return bots[1].disconnected != 0; });
    std::string said = testing::internal::GetCapturedStderr();
    map_stream_limit = MAP_STREAM_MAX_BYTES;
    ASSERT_TRUE(dropped);
    EXPECT_NE(said.find("Player 1 is dropped: the map stream for him could not be made"), std::string::npos) << said;
    EXPECT_EQ(bots[1].disconnect_data, 0u);
    EXPECT_TRUE(find_bot_messages(&bots[1], MSG_MAP_START).empty());
    EXPECT_FALSE(players[1].connected);
    EXPECT_TRUE(players[0].connected);
    EXPECT_EQ(bots[0].disconnected, 0);
    ASSERT_EQ(connect_harness_bot(&harness, &bots[2], 4), 0);
    EXPECT_EQ(get_bot_slot(&bots[2]), 1);
}

// The server edits as a block action does: on its map, then to every peer.
static void apply_and_send(const BlockAction& action)
{
    if (action.action == BLOCK_BUILD)
        build_block(action.x, action.y, action.z, 0x00808080);
    else
        destroy_block_cube(action.x, action.y, action.z);
    send_to_all_peers(&action, sizeof action);
}

// A newcomer admitted while the map differs from the last copy gets the copy
// made at the end of his tick. The edits made before it are in it and do not
// reach him again: a block built on a plate that then fell would otherwise
// hang in the air in his map alone.
TEST_F(MapTransferTest, EditsBeforeTheCopyAreNotSentAgain)
{
    start(MODE_CTF, make_map_stream(
                        [](int x, int y) -> uint64_t {
                            uint64_t bits = 0;
                            if (x >= 98 && x <= 102 && y >= 98 && y <= 102)
                                bits |= solid_bits(30, 31);
                            if (x == 100 && y == 100)
                                bits |= solid_bits(30, 50);
                            return bits | solid_bits(50, 64);
                        },
                        [](int, int, int z) { return 0x00405060u + (uint32_t)z; }));
    ASSERT_EQ(join_harness_bot(&harness, &bots[0], 2, 0), 0);
    ASSERT_EQ(connect_harness_bot(&harness, &bots[1], 3), 0);
    // Between two ticks, as within the newcomer's tick: the map changes,
    // his map is started, and then a block goes on the plate and the
    // plate's pillar is cut.
    apply_and_send({MSG_BLOCK_ACTION, 0, BLOCK_BUILD, 0, 300, 300, 49});
    send_map(&players[1]);
    send_state_data(&players[1]);
    apply_and_send({MSG_BLOCK_ACTION, 0, BLOCK_BUILD, 0, 102, 102, 29});
    apply_and_send({MSG_BLOCK_ACTION, 0, BLOCK_DESTROY_CUBE, 0, 100, 100, 40});
    ASSERT_TRUE(run_harness_until(&harness, {}, [&] {
        return !is_map_transfer_pending(1) && find_bot_messages(&bots[1], MSG_STATE_DATA).size() == 2;
    }));
    run_harness_for(&harness, {}, 200);
    EXPECT_FALSE(is_voxel_solid(102, 102, 29));
    EXPECT_FALSE(is_voxel_solid(100, 100, 30));
    size_t start_at = 0;
    for (size_t i = 0; i < bots[1].received.size(); i++)
        if (bots[1].received[i].id == MSG_MAP_START)
            start_at = i;
    for (size_t i = start_at; i < bots[1].received.size(); i++)
        EXPECT_NE(bots[1].received[i].id, MSG_BLOCK_ACTION) << i;
    MapVoxels replayed;
    ASSERT_EQ(replay_bot_map(&bots[1], &replayed), 0);
    std::string first;
    EXPECT_EQ(count_map_differences(replayed, describe_columns(get_server_columns()), &first), 0) << first;
}

// One cut frees more pillars than one search lists: the copy waits for the
// tick whose search took the last of them, so the newcomer's map never holds
// a loose piece that his own searches would never look for.
TEST_F(MapTransferTest, TheCopyWaitsUntilNoLoosePieceIsLeft)
{
    start(MODE_CTF, make_map_stream(
                        [](int x, int y) -> uint64_t {
                            bool pillar = y == 10 && x >= 10 && x < 90 && x % 2 == 0;
                            return (pillar ? solid_bits(30, 50) : 0) | solid_bits(50, 64);
                        },
                        [](int, int, int z) { return 0x00405060u + (uint32_t)z; }));
    ASSERT_EQ(join_harness_bot(&harness, &bots[0], 2, 0), 0);
    ASSERT_EQ(connect_harness_bot(&harness, &bots[1], 3), 0);
    cut_row_layer(10, 90, 10, 49);
    send_map(&players[1]);
    send_state_data(&players[1]);
    ASSERT_TRUE(run_harness_until(&harness, {}, [&] {
        return !is_map_transfer_pending(1) && find_bot_messages(&bots[1], MSG_STATE_DATA).size() == 2;
    }));
    for (int x = 10; x < 90; x += 2)
        EXPECT_FALSE(is_voxel_solid(x, 10, 30)) << x;
    std::vector<uint8_t> columns;
    ASSERT_EQ(get_bot_map(&bots[1], &columns), 0);
    EXPECT_EQ(count_map_differences(describe_columns(columns), describe_columns(get_server_columns())), 0);
}

// A compression thread that the system will not start fails the newcomer
// who waits for it, as a failed compression does; the next newcomer's copy
// starts it.
TEST_F(MapTransferTest, AWorkerThatCannotStartDropsOnlyThatNewcomer)
{
    struct StarterGuard {
        ~StarterGuard() { map_worker_starter = start_system_thread; }
    } guard;
    map_worker_starter = [](std::function<void()>) -> std::thread {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    };
    start();
    ASSERT_EQ(bot_begin_connect(&bots[0], "127.0.0.1", harness.port, BotOptions{CLIENT_CONNECT_DATA, "127.0.0.2"}), 0);
    ASSERT_TRUE(run_harness_until(&harness, {}, [&] { return bots[0].disconnected != 0; }));
    EXPECT_TRUE(find_bot_messages(&bots[0], MSG_MAP_START).empty());
    EXPECT_FALSE(players[0].connected);
    map_worker_starter = start_system_thread;
    ASSERT_EQ(connect_harness_bot(&harness, &bots[1], 3), 0);
    std::vector<uint8_t> columns;
    ASSERT_EQ(get_bot_map(&bots[1], &columns), 0);
    EXPECT_EQ(count_map_differences(describe_columns(columns), describe_columns(get_server_columns())), 0);
}
