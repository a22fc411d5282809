// A whole game of territory control on the real server, on a map of water
// only: three territories, of which team 0 takes team 1's only one and so
// wins the round.
#include "tests/e2e/game_server_fixture.h"

namespace {

using TcGameE2e = GameServerTest;

} // namespace

// Two attackers against one defender capture at rate 1; once the defender
// walks off, at rate 2. The capture of the last enemy territory wins: new
// territories, and every living player comes back near his team's. Dying
// costs 8 s in this mode.
TEST_F(TcGameE2e, WholeGameToTheWin)
{
    const int first = 2, second = 3, defender = 4, newcomer = 5;
    start("gamemode = tc\n", make_map_stream([](int, int) { return 0ull; }, [](int, int, int) { return 0x3366AAu; }));
    ASSERT_EQ(join(first, 0), 0);
    ASSERT_EQ(join(second, 0), 0);
    ASSERT_EQ(join(defender, 1), 0);
    std::vector<uint8_t> state = get_first_state(first);
    ASSERT_EQ(state.size(), sizeof(StateData));
    uint32_t count;
    memcpy(&count, state.data() + 268, 4);
    ASSERT_EQ(count, 3u);
    const int8_t owners[3] = {TEAM_0, TEAM_NEUTRAL, TEAM_1};
    for (int k = 0; k < 3; k++)
        EXPECT_EQ((int8_t)state[12 + 16 * (size_t)k + 12], owners[k]);
    const float target[2] = {get_message_float(state, 12 + 32), get_message_float(state, 12 + 32 + 4)};

    ASSERT_TRUE(walk_to({{defender, target[0], target[1]}}));
    size_t from = mark(defender);
    ASSERT_TRUE(walk_to({{first, target[0] - 1.0f, target[1]}, {second, target[0] + 1.0f, target[1]}}));
    ASSERT_TRUE(wait_until([&] { return !find_with(defender, MSG_CAPTURE_PROGRESS, 1, 2, from).empty(); }));
    const std::vector<uint8_t>& rate_1 = find_with(defender, MSG_CAPTURE_PROGRESS, 1, 2, from)[0]->bytes;
    EXPECT_EQ(rate_1[2], TEAM_0);
    EXPECT_EQ((int8_t)rate_1[3], 1);
    EXPECT_EQ(get_message_float(rate_1, 4), 0.0f);

    service_for(1000);
    size_t walked_off = mark(defender);
    ASSERT_TRUE(walk_to({{defender, target[0], target[1] + 40.0f}}));
    ASSERT_TRUE(wait_until([&] { return !find_with(defender, MSG_CAPTURE_PROGRESS, 1, 2, walked_off).empty(); }));
    const std::vector<uint8_t>& rate_2 = find_with(defender, MSG_CAPTURE_PROGRESS, 1, 2, walked_off)[0]->bytes;
    EXPECT_EQ((int8_t)rate_2[3], 2);
    EXPECT_GT(get_message_float(rate_2, 4), 0.0f);
    EXPECT_LT(get_message_float(rate_2, 4), 0.5f);

    int won = wait_for(defender, MSG_TERRITORY_CAPTURE, walked_off, 30000);
    ASSERT_GE(won, 0);
    service_for(E2E_QUIET_MS);
    std::vector<const BotMessage*> after;
    for (size_t i = (size_t)won; i < bot(defender)->received.size(); i++)
        if (bot(defender)->received[i].id != MSG_WORLD_UPDATE)
            after.push_back(&bot(defender)->received[i]);
    ASSERT_GE(after.size(), 7u);
    EXPECT_EQ(after[0]->bytes, (std::vector<uint8_t>{MSG_TERRITORY_CAPTURE, 2, 1, 0}));
    for (int k = 0; k < 3; k++) {
        SCOPED_TRACE(k);
        ASSERT_EQ(after[1 + (size_t)k]->id, MSG_MOVE_OBJECT);
        EXPECT_EQ(after[1 + (size_t)k]->bytes[1], k);
        EXPECT_EQ((int8_t)after[1 + (size_t)k]->bytes[2], owners[k]);
    }
    const int living[3] = {slot(first), slot(second), slot(defender)};
    for (size_t i = 0; i < 3; i++) {
        ASSERT_EQ(after[4 + i]->id, MSG_CREATE_PLAYER);
        EXPECT_EQ(after[4 + i]->bytes[1], living[i]);
        float x = get_message_float(after[4 + i]->bytes, 4);
        EXPECT_TRUE(i < 2 ? x < 256.0f : x >= 256.0f) << x;
    }

    // The new round starts as the first did.
    ASSERT_EQ(load(newcomer), 0);
    state = get_first_state(newcomer);
    for (int k = 0; k < 3; k++)
        EXPECT_EQ((int8_t)state[12 + 16 * (size_t)k + 12], owners[k]);

    size_t before_death = mark(first);
    const ChangeWeapon change{MSG_CHANGE_WEAPON, 0, WEAPON_SHOTGUN};
    bot_send(bot(defender), &change, sizeof change);
    int kill = wait_for(first, MSG_KILL, before_death);
    ASSERT_GE(kill, 0);
    EXPECT_EQ(bot(first)->received[(size_t)kill].bytes[4], 8);
}
