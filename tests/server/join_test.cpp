/*
 * Runs joins through a live server with bot clients and checks both what the bots receive and what
 * the server keeps in players. A bot first connects, which gives it a slot without a team; its
 * join request then sets team, weapon and name and is answered by a CreatePlayer. Tests wait for
 * an expected message with run_harness_until, but let a fixed time pass when they must show that
 * nothing more arrives.
 */
#include "server/game_mode.h"
#include "server/join.h"
#include "shared/player.h"
#include "tests/server/server_harness.h"

#include <cstring>

namespace {

using JoinTest = ServerHarnessTest;

size_t count_messages(const BotClient& bot, int id)
{
    return find_bot_messages(&bot, id).size();
}

} // namespace

// A join sends CreatePlayer (17 + name length) to everybody; a second join
// from the same player changes nothing.
TEST_F(JoinTest, JoinCreatesThePlayerForEverybodyOnce)
{
    start();
    ASSERT_EQ(connect_harness_bot(&harness, &bots[1], 3), 0); // watches, never joins
    // The arguments after the bot are its address number, team 1, weapon 2 and the name.
    ASSERT_EQ(join_harness_bot(&harness, &bots[0], 2, 1, 2, "abc"), 0);
    int slot = get_bot_slot(&bots[0]);
    ASSERT_TRUE(run_harness_until(&harness, {}, [&] { return count_messages(bots[1], MSG_CREATE_PLAYER) == 1; }));
    const std::vector<uint8_t>& create = find_bot_messages(&bots[1], MSG_CREATE_PLAYER)[0]->bytes;
    // 17 bytes and the three letters of the name make 20.
    ASSERT_EQ(create.size(), 20u);
    EXPECT_EQ(create[1], slot);
    EXPECT_EQ(create[2], 2);
    EXPECT_EQ(create[3], 1);
    // Comparing four bytes takes in the NUL that ends the name.
    EXPECT_EQ(memcmp(create.data() + 16, "abc", 4), 0);
    float x;
    memcpy(&x, create.data() + 4, 4);
    EXPECT_GE(x, 386.0f); // team 1's end of the map
    // This is a reference into the live table, so the checks after the second join read the
    // current state, not a copy.
    const Player& p = players[slot];
    EXPECT_EQ(p.team, 1);
    EXPECT_EQ(p.weapon, 2);
    EXPECT_EQ(p.alive, 1);
    EXPECT_EQ(p.position[0], x);

    // Team, weapon and name all differ from the first join, so any part of it taken over would
    // show.
    bot_join(&bots[0], 0, 0, "again");
    run_harness_for(&harness, {}, 300);
    EXPECT_EQ(count_messages(bots[1], MSG_CREATE_PLAYER), 1u);
    EXPECT_EQ(p.team, 1);
    EXPECT_STREQ(p.name, "abc");
}

// Teams outside 0..1 and weapons outside 0..2 never reach the game: no
// CreatePlayer, the slot stays without a team, and a good join still works.
TEST_F(JoinTest, BadTeamsAndWeaponsAreDroppedInBothModes)
{
    const struct {
        int team, weapon;
    } bad[] = {{-1, 0}, {2, 0}, {5, 1}, {127, 2}, {-128, 0}, {0, 3}, {1, 255}};
    // The same bots are used for a new server in each mode, so everything from the first round has
    // to be put back at the end of the loop.
    for (int32_t mode : {MODE_CTF, MODE_TC}) {
        SCOPED_TRACE(mode);
        start(mode);
        ASSERT_EQ(connect_harness_bot(&harness, &bots[0], 2), 0);
        int slot = get_bot_slot(&bots[0]);
        for (const auto& b : bad)
            bot_join(&bots[0], b.team, b.weapon, "bad");
        // All seven bad requests are sent before this single wait; one CreatePlayer for any of
        // them would fail the count below.
        run_harness_for(&harness, {}, 400);
        EXPECT_EQ(count_messages(bots[0], MSG_CREATE_PLAYER), 0u);
        EXPECT_EQ(players[slot].team, TEAM_NONE);
        EXPECT_EQ(players[slot].alive, 0);
        bot_join(&bots[0], 0, 1, "good");
        EXPECT_TRUE(run_harness_until(&harness, {}, [&] { return count_messages(bots[0], MSG_CREATE_PLAYER) == 1; }));
        bot_abandon(&bots[0]);
        bots[0] = BotClient{};
        stop_harness(&harness);
        // The server was stopped by hand, so the fixture's flag has to say so before the next
        // round starts another.
        started = false;
    }
}

TEST_F(JoinTest, NamesAreCutCleanedAndNumbered)
{
    char name[16] = "ab";
    clean_player_name(name);
    EXPECT_STREQ(name, "ab");
    // The literal is split after \x7f because a hex escape takes in every hex digit that follows,
    // and d is one.
    strcpy(name, "a\nb\tc\x7f" "d\x1b");
    clean_player_name(name);
    EXPECT_STREQ(name, "abcd");

    start();
    ASSERT_EQ(connect_harness_bot(&harness, &bots[0], 2), 0);
    ExistingPlayer request{};
    request.id = MSG_EXISTING_PLAYER;
    request.team = 0;
    memset(request.name, 'n', sizeof request.name); // sixteen letters, no NUL
    bot_send_raw(&bots[0], &request, sizeof request);
    ASSERT_TRUE(run_harness_until(&harness, {}, [&] { return count_messages(bots[0], MSG_CREATE_PLAYER) == 1; }));
    // One of the sixteen letters gives way to the terminating NUL, which also makes the message 17
    // + 15 = 32 bytes long.
    EXPECT_STREQ(players[0].name, "nnnnnnnnnnnnnnn");
    EXPECT_EQ(find_bot_messages(&bots[0], MSG_CREATE_PLAYER)[0]->bytes.size(), 32u);

    // Nobody else bears this name yet, so the number is not the result of a clash; the lower-case
    // spelling below stays as it is, so letter case counts.
    ASSERT_EQ(join_harness_bot(&harness, &bots[1], 3, 1, 0, "Doriz"), 0);
    EXPECT_STREQ(players[1].name, "Doriz1");
    ASSERT_EQ(join_harness_bot(&harness, &bots[2], 4, 1, 0, "doriz"), 0);
    EXPECT_STREQ(players[2].name, "doriz");
}

// An address of adminlist.txt becomes administrator at the join: the
// notice follows his CreatePlayer.
TEST_F(JoinTest, AdminListGrantsRightsAfterTheCreatePlayer)
{
    start();
    // The list is written after the server has started, yet it takes effect, so it is not read
    // only at start-up. The first line is a comment and grants nothing to the bot with address
    // number 2; the second shows that a comment may also follow an address.
    write_text_file("adminlist.txt", "# 127.0.0.2\n127.0.0.3\t# boss\n");
    ASSERT_EQ(join_harness_bot(&harness, &bots[0], 2, 0), 0);
    ASSERT_EQ(join_harness_bot(&harness, &bots[1], 3, 0), 0);
    ASSERT_TRUE(run_harness_until(&harness, {}, [&] { return count_messages(bots[1], MSG_PLAYER_NOTICE) == 1; }));
    EXPECT_EQ(players[0].admin, 0);
    EXPECT_EQ(players[1].admin, 1);
    size_t create = 0, notice = 0;
    for (size_t i = 0; i < bots[1].received.size(); i++) {
        // Byte 1 is the slot, which keeps a CreatePlayer about the other player from being taken
        // for his own.
        if (bots[1].received[i].id == MSG_CREATE_PLAYER && bots[1].received[i].bytes[1] == 1)
            create = i;
        if (bots[1].received[i].id == MSG_PLAYER_NOTICE)
            notice = i;
    }
    EXPECT_LT(create, notice);
    EXPECT_EQ(bots[1].received[notice].bytes, (std::vector<uint8_t>{MSG_PLAYER_NOTICE, 1, TEXT_YOU_ARE_ADMIN}));
    EXPECT_EQ(count_messages(bots[0], MSG_PLAYER_NOTICE), 0u);
}

// In territory control a newcomer appears in the spawn area of one of his
// team's territories.
TEST_F(JoinTest, TerritoryControlSpawnsAtATerritoryOfHisTeam)
{
    start(MODE_TC);
    for (int i = 0; i < 3; i++) {
        // i & 1 gives teams 0, 1, 0, so both sides are tried.
        ASSERT_EQ(join_harness_bot(&harness, &bots[i], 2 + i, i & 1), 0);
        const Player& p = players[i];
        bool inside = false;
        // The test does not predict which territory is picked: lying inside any one owned by his
        // team is enough. The lower bounds belong to the area, the upper ones do not.
        for (uint32_t k = 0; k < mode_object_count; k++) {
            const Area& a = mode_objects[k].spawn_area;
            if (mode_objects[k].owner == p.team && p.position[0] >= a.x0 && p.position[0] < a.x1 &&
                p.position[1] >= a.y0 && p.position[1] < a.y1)
                inside = true;
        }
        EXPECT_TRUE(inside) << "slot " << i << " at " << p.position[0] << ", " << p.position[1];
    }
}
