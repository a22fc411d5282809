#include "engine/map/map_stream.h"
#include "engine/map/voxel_storage.h"
#include "server/server_state.h"
#include "shared/player.h"
#include "tests/server/server_harness.h"
#include "tests/support/bot_map.h"

#include <cstring>

namespace {

using AdmissionTest = ServerHarnessTest;

MapVoxels describe_server_map()
{
    std::vector<uint8_t> columns(get_map_stream_size());
    copy_map_stream(columns.data(), columns.size());
    MapVoxels voxels;
    EXPECT_TRUE(describe_map_stream(columns, &voxels));
    return voxels;
}

// Starts a connection from 127.0.0.<n> with connect word data and ticks
// until the bot saw its connect event and then either a disconnect or
// wait_ms of silence.
void connect_and_listen(ServerHarness* h, BotClient* bot, int n, uint32_t data, int wait_ms = 1500)
{
    char address[32];
    snprintf(address, sizeof address, "127.0.0.%d", n);
    BotOptions options;
    options.bind_address = address;
    options.connect_data = data;
    ASSERT_EQ(bot_begin_connect(bot, "127.0.0.1", h->port, options), 0);
    ASSERT_TRUE(run_harness_until(h, {bot}, [bot] { return bot->connected || bot->disconnected; }));
    run_harness_until(h, {bot}, [bot] { return bot->disconnected != 0; }, wait_ms);
}

} // namespace

// A newcomer gets MapStart, the chunks adding up to it, one ExistingPlayer
// per joined other player (not himself, not the unjoined), then his
// StateData; the map validates and is the server's map.
TEST_F(AdmissionTest, NewcomerSequenceCarriesAMapThatValidates)
{
    start();
    ASSERT_EQ(join_harness_bot(&harness, &bots[0], 2, 0, 1, "alpha"), 0);
    ASSERT_EQ(connect_harness_bot(&harness, &bots[1], 3), 0); // connected, never joins
    ASSERT_EQ(connect_harness_bot(&harness, &bots[2], 4), 0);

    const std::vector<BotMessage>& got = bots[2].received;
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(got[0].id, MSG_MAP_START);
    size_t i = 1, stream = 0;
    for (; i < got.size() && got[i].id == MSG_MAP_CHUNK; i++) {
        EXPECT_GE(got[i].bytes.size(), 2u);
        EXPECT_LE(got[i].bytes.size(), 1024u);
        stream += got[i].bytes.size() - 1;
    }
    uint32_t announced;
    memcpy(&announced, got[0].bytes.data() + 4, 4);
    EXPECT_EQ(stream, announced);
    ASSERT_EQ(i + 2, got.size());
    EXPECT_EQ(got[i].id, MSG_EXISTING_PLAYER);
    EXPECT_EQ(got[i].bytes.size(), 13u + 5u);
    EXPECT_EQ(got[i].bytes[1], get_bot_slot(&bots[0]));
    EXPECT_EQ(got[i].bytes[2], 1);
    EXPECT_EQ(got[i + 1].id, MSG_STATE_DATA);
    EXPECT_EQ(got[i + 1].bytes.size(), sizeof(StateData));
    EXPECT_EQ(got[i + 1].bytes[1], 2); // the lowest free slot

    std::vector<uint8_t> columns;
    ASSERT_EQ(get_bot_map(&bots[2], &columns), 0);
    MapVoxels downloaded;
    ASSERT_TRUE(describe_map_stream(columns, &downloaded));
    std::string first;
    EXPECT_EQ(count_map_differences(downloaded, describe_server_map(), &first), 0) << first;
    EXPECT_EQ(player_count, 3);
}

struct RefusalCase {
    const char* banlist; // nullptr: no file
    uint32_t connect_data;
    int refused;         // 0: admitted
};

TEST_F(AdmissionTest, RefusesByConnectWordAndBanList)
{
    start();
    const RefusalCase cases[] = {
        {nullptr, CLIENT_CONNECT_DATA, 0},
        {nullptr, 12345, DISCONNECT_BAD_CONNECT_DATA},
        {"127.0.0.9\t# somebody\n", CLIENT_CONNECT_DATA, DISCONNECT_BANNED},
        {"127.0.0.9\t# somebody\n", 12345, DISCONNECT_BANNED},
        {"# 127.0.0.9\n#127.0.0.9\n127.0.0.90\n", CLIENT_CONNECT_DATA, 0},
        {"\n  127.0.0.8\n   127.0.0.9 trailing words\n", CLIENT_CONNECT_DATA, DISCONNECT_BANNED},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.banlist ? c.banlist : "(no list)");
        remove("banlist.txt");
        if (c.banlist)
            write_text_file("banlist.txt", c.banlist);
        BotClient bot;
        connect_and_listen(&harness, &bot, 9, c.connect_data, c.refused ? 5000 : 500);
        if (c.refused) {
            EXPECT_EQ(bot.disconnected, 1);
            EXPECT_EQ(bot.disconnect_data, (uint32_t)c.refused);
            EXPECT_TRUE(bot.received.empty());
        } else {
            EXPECT_EQ(bot.disconnected, 0);
            EXPECT_TRUE(run_harness_until(&harness, {&bot}, [&] { return get_bot_slot(&bot) >= 0; }));
            ASSERT_EQ(disconnect_harness_bot(&harness, &bot), 0);
        }
        bot_abandon(&bot);
    }
    EXPECT_EQ(player_count, 0);
}

// No free slot, or the last kicked address: no reply at all, and the peer
// is let go instead of being held for ever.
TEST_F(AdmissionTest, SilentRefusalsFreeThePeer)
{
    start(0, {}, 3);
    ASSERT_EQ(connect_harness_bot(&harness, &bots[0], 2), 0);
    // Occupants without a connection of their own fill the other slots.
    players[1].connected = players[2].connected = 1;
    BotClient full;
    connect_and_listen(&harness, &full, 4, CLIENT_CONNECT_DATA);
    EXPECT_TRUE(full.received.empty());
    EXPECT_EQ(full.disconnected, 0);
    bot_abandon(&full);
    size_t connected_peers = 0;
    for (size_t i = 0; i < game_host->peerCount; i++)
        connected_peers += game_host->peers[i].state == ENET_PEER_STATE_CONNECTED;
    EXPECT_EQ(connected_peers, 1u);
    players[1].connected = players[2].connected = 0;

    ENetAddress kicked;
    enet_address_set_host(&kicked, "127.0.0.5");
    last_kicked_address = kicked.host;
    BotClient again;
    connect_and_listen(&harness, &again, 5, CLIENT_CONNECT_DATA);
    EXPECT_TRUE(again.received.empty());
    bot_abandon(&again);
    EXPECT_EQ(player_count, 1);
    ASSERT_EQ(connect_harness_bot(&harness, &bots[1], 6), 0);
    EXPECT_EQ(get_bot_slot(&bots[1]), 1);
}
