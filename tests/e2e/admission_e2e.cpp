// Admission by the real server: the connect word, the ban list, a full
// server, and what a newcomer receives.
#include "tests/e2e/game_server_fixture.h"

#include "engine/map/map_stream.h"
#include "shared/map_setup.h"

#include <cstring>

namespace {

using AdmissionE2e = GameServerTest;

// The refusal a connection from 127.0.0.<n> with connect word data gets:
// its disconnect data, or 0 when it was admitted.
uint32_t connect_once(int n, uint32_t data)
{
    char address[32];
    snprintf(address, sizeof address, "127.0.0.%d", n);
    BotOptions options;
    options.bind_address = address;
    options.connect_data = data;
    BotClient bot;
    if (bot_connect(&bot, "127.0.0.1", E2E_GAME_PORT, options) != 0)
        return 1;
    uint32_t refusal = bot_wait_for_disconnect(&bot, 3000) == 0 ? bot.disconnect_data : 0;
    if (refusal == 0 && bot_wait_for_message(&bot, MSG_STATE_DATA, E2E_WAIT_MS) < 0)
        refusal = 1;
    bot_close(&bot);
    return refusal;
}

} // namespace

TEST_F(AdmissionE2e, ConnectWordAndBanListDecide)
{
    write_server_file(&server, "banlist.txt", "# 127.0.0.8\n127.0.0.9\t# somebody\n");
    start();
    const struct {
        int n;
        uint32_t data;
        uint32_t refusal;
    } cases[] = {
        {5, CLIENT_CONNECT_DATA, 0},
        {6, CLIENT_CONNECT_DATA + 1, DISCONNECT_BAD_CONNECT_DATA},
        {9, CLIENT_CONNECT_DATA, DISCONNECT_BANNED},
        {9, 0, DISCONNECT_BANNED}, // banned wins over a wrong word
        {8, CLIENT_CONNECT_DATA, 0}, // a commented line bans nobody
    };
    for (const auto& c : cases)
        EXPECT_EQ(connect_once(c.n, c.data), c.refusal) << "127.0.0." << c.n << " word " << c.data;
}

// With server:players 2 a third client gets no answer at all.
TEST_F(AdmissionE2e, FullServerAnswersNothing)
{
    start("players = 2\n");
    ASSERT_EQ(load(2), 0);
    ASSERT_EQ(load(3), 0);
    BotClient third;
    BotOptions options;
    options.bind_address = "127.0.0.4";
    options.connect_timeout_ms = 3000;
    EXPECT_NE(bot_connect(&third, "127.0.0.1", E2E_GAME_PORT, options), 0);
    EXPECT_TRUE(third.received.empty());
    service_for(E2E_QUIET_MS);
    EXPECT_FALSE(bot(2)->disconnected);
}

// MapStart, chunks adding up to it, ExistingPlayer for the joined others
// only, StateData with his own slot; the map is the staged one as set up.
TEST_F(AdmissionE2e, NewcomerGetsTheMapThenThePlayersThenTheState)
{
    std::vector<uint8_t> staged = make_map_stream(
        [](int x, int y) { return solid_bits(30 + (x * 7 + y * 3) % 20, 63); },
        [](int x, int y, int z) { return (uint32_t)(x ^ y ^ z) & 0xFFFFFF; });
    start("", staged);
    ASSERT_EQ(join(2, 1, WEAPON_SHOTGUN, "alpha"), 0);
    ASSERT_EQ(load(3), 0);
    ASSERT_EQ(load(4), 0);

    const std::vector<BotMessage>& got = bot(4)->received;
    ASSERT_EQ(got[0].id, MSG_MAP_START);
    uint32_t announced;
    memcpy(&announced, got[0].bytes.data() + 4, 4);
    size_t i = 1, bytes = 0;
    for (; i < got.size() && got[i].id == MSG_MAP_CHUNK; i++)
        bytes += got[i].bytes.size() - 1;
    EXPECT_EQ(bytes, announced);
    ASSERT_LT(i + 1, got.size());
    EXPECT_EQ(got[i].id, MSG_EXISTING_PLAYER);
    EXPECT_EQ(got[i].bytes.size(), 13u + 5u);
    EXPECT_EQ(got[i].bytes[1], slot(2));
    EXPECT_EQ(got[i].bytes[2], WEAPON_SHOTGUN);
    EXPECT_EQ((int8_t)got[i].bytes[11], 1);
    EXPECT_EQ(got[i + 1].id, MSG_STATE_DATA);
    EXPECT_EQ(got[i + 1].bytes.size(), 292u);
    EXPECT_EQ(got[i + 1].bytes[1], 2);

    std::vector<uint8_t> columns;
    ASSERT_EQ(get_bot_map(bot(4), &columns), 0);
    ASSERT_EQ(load_map_stream(staged.data(), staged.size()), MAP_OK);
    std::vector<uint8_t> set_up(get_map_stream_size());
    copy_map_stream(set_up.data(), set_up.size());
    MapVoxels downloaded, expected;
    ASSERT_TRUE(describe_map_stream(columns, &downloaded));
    ASSERT_TRUE(describe_map_stream(set_up, &expected));
    std::string first;
    EXPECT_EQ(count_map_differences(downloaded, expected, &first), 0) << first;
}
