// Joining the real server: good and bad join requests in both modes,
// names, and rights from the admin list.
#include "tests/e2e/game_server_fixture.h"

#include <cstring>

namespace {

// The parameter is the game mode, which the test body writes into the server's settings, so each
// mode runs against a server started for it.
class JoinsE2e : public GameServerTest, public testing::WithParamInterface<const char*> {};

} // namespace

// Teams outside 0..1 and weapons outside 0..2 create nobody; the same
// client can still join properly afterwards, and only once.
TEST_P(JoinsE2e, BadTeamsAndWeaponsCreateNobody)
{
    start(std::string("gamemode = ") + GetParam() + "\n");
    ASSERT_EQ(join(2, 0), 0); // watches
    ASSERT_EQ(load(3), 0);
    size_t from = mark(2);
    // Pairs of team and weapon, each wrong in one field only, so a refusal can't be owed to the
    // other.
    const int bad[][2] = {{-1, 0}, {2, 0}, {5, 1}, {127, 2}, {0, 3}, {1, 255}};
    for (const auto& b : bad)
        bot_join(bot(3), b[0], b[1], "bad");
    // That nothing arrives can't be waited for as an event, so the bots are serviced for a fixed
    // quiet time first.
    service_for(E2E_QUIET_MS);
    EXPECT_TRUE(find_bot_messages(bot(2), MSG_CREATE_PLAYER, from).empty());

    // The mark from before the bad requests is kept, so a late player made by one of them would
    // also break the count of one.
    bot_join(bot(3), 1, 2, "good");
    ASSERT_TRUE(wait_until([&] { return find_bot_messages(bot(2), MSG_CREATE_PLAYER, from).size() == 1; }));
    const std::vector<uint8_t>& create = find_bot_messages(bot(2), MSG_CREATE_PLAYER, from)[0]->bytes;
    // Sixteen bytes before the name, four letters and the closing NUL make 21.
    EXPECT_EQ(create.size(), 17u + 4u);
    EXPECT_EQ(create[1], slot(3));
    // Weapon comes before team here; the request used 2 and 1, so swapped fields would show.
    EXPECT_EQ(create[2], 2);
    EXPECT_EQ(create[3], 1);
    bot_join(bot(3), 0, 0, "again");
    service_for(E2E_QUIET_MS);
    EXPECT_EQ(find_bot_messages(bot(2), MSG_CREATE_PLAYER, from).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(BothModes, JoinsE2e, testing::Values("ctf", "tc"));

using NamesE2e = GameServerTest;

TEST_F(NamesE2e, NamesAreCutCleanedNumberedAndListedAdminsGetRights)
{
    // The first address stands behind a #, the second has a comment after it; only the second may
    // give rights.
    write_server_file(&server, "adminlist.txt", "# 127.0.0.2\n127.0.0.4\t# boss\n");
    start();
    ASSERT_EQ(load(2), 0);
    ExistingPlayer request{};
    request.id = MSG_EXISTING_PLAYER;
    memset(request.name, 'n', sizeof request.name); // sixteen letters, no NUL
    bot_send_raw(bot(2), &request, sizeof request);
    ASSERT_GE(wait_for(2, MSG_CREATE_PLAYER, 0), 0);
    const std::vector<uint8_t>& created = find_bot_messages(bot(2), MSG_CREATE_PLAYER)[0]->bytes;
    ASSERT_EQ(created.size(), 32u);
    EXPECT_EQ(std::string((const char*)created.data() + 16), std::string(15, 'n'));

    // The literal is split because c is a hex digit and would otherwise be read as part of the
    // escape.
    ASSERT_EQ(join(3, 1, 0, "a\tb\x1b" "c"), 0);
    ASSERT_EQ(join(4, 1, 0, "Doriz"), 0);
    auto name_of = [&](int n) {
        for (const BotMessage* m : find_bot_messages(bot(2), MSG_CREATE_PLAYER))
            if (m->bytes[1] == slot(n))
                return std::string((const char*)m->bytes.data() + 16);
        return std::string("(none)");
    };
    ASSERT_TRUE(wait_until([&] { return name_of(4) != "(none)"; }));
    EXPECT_EQ(name_of(3), "abc");
    EXPECT_EQ(name_of(4), "Doriz" + std::to_string(slot(4)));

    // 127.0.0.4 is listed: his notice comes after his CreatePlayer, to him.
    int notice = wait_for(4, MSG_PLAYER_NOTICE, 0);
    ASSERT_GE(notice, 0);
    EXPECT_EQ(bot(4)->received[(size_t)notice].bytes, (std::vector<uint8_t>{MSG_PLAYER_NOTICE, (uint8_t)slot(4), TEXT_YOU_ARE_ADMIN}));
    int created_at = -1;
    // Received messages stay in order of arrival, so comparing indices compares times.
    for (size_t i = 0; i < bot(4)->received.size(); i++)
        if (bot(4)->received[i].id == MSG_CREATE_PLAYER && bot(4)->received[i].bytes[1] == slot(4))
            created_at = (int)i;
    EXPECT_LT(created_at, notice);
    EXPECT_TRUE(find_bot_messages(bot(2), MSG_PLAYER_NOTICE).empty());

    // Rights show: his fog colour reaches every peer.
    const ColorMessage fog{MSG_FOG_COLOR, 0, 9, 8, 7};
    // Byte 1 goes out as 0 and comes back as the sender's slot.
    bot_send(bot(4), &fog, sizeof fog);
    int at = wait_for(2, MSG_FOG_COLOR, 0);
    ASSERT_GE(at, 0);
    EXPECT_EQ(bot(2)->received[(size_t)at].bytes, (std::vector<uint8_t>{MSG_FOG_COLOR, (uint8_t)slot(4), 9, 8, 7}));
}
