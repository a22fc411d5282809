// A whole game of capture the flag on the real server, to its capture
// limit of two: pick-ups, a capture, a carrier who dies and drops the
// intel, and the winning capture that starts a new round.
#include "tests/e2e/game_server_fixture.h"

#include <algorithm>

namespace {

using CtfGameE2e = GameServerTest;

uint32_t get_message_word(const std::vector<uint8_t>& bytes, size_t offset)
{
    uint32_t value = 0;
    memcpy(&value, bytes.data() + offset, 4);
    return value;
}

// bot n's messages from index from on, without the WorldUpdates (which
// travel unsequenced, so their place among the others is not fixed).
std::vector<const BotMessage*> get_game_messages(BotClient* b, size_t from)
{
    std::vector<const BotMessage*> got;
    for (size_t i = from; i < b->received.size(); i++)
        if (b->received[i].id != MSG_WORLD_UPDATE)
            got.push_back(&b->received[i]);
    return got;
}

} // namespace

TEST_F(CtfGameE2e, WholeGameToTheCaptureLimit)
{
    const int runner = 2, helper = 3, enemy = 4, newcomer = 5;
    start("caplimit = 2\n");
    ASSERT_EQ(join(runner, 0), 0);
    ASSERT_EQ(join(helper, 0), 0);
    ASSERT_EQ(join(enemy, 1), 0);
    const uint8_t a = (uint8_t)slot(runner), b = (uint8_t)slot(helper), c = (uint8_t)slot(enemy);
    std::vector<uint8_t> state = get_first_state(runner);
    ASSERT_EQ(state.size(), sizeof(StateData));
    float intel[2] = {get_message_float(state, 40), get_message_float(state, 44)};
    const float base[2] = {get_message_float(state, 52), get_message_float(state, 56)};
    EXPECT_EQ(get_message_float(state, 48), (float)E2E_GROUND_Z);

    // The runner takes team 1's intel and brings it home: a capture.
    size_t from = mark(enemy);
    ASSERT_TRUE(walk_to({{runner, intel[0], intel[1]}}));
    ASSERT_GE(wait_for(enemy, MSG_INTEL_PICKUP, from), 0);
    EXPECT_EQ(find_bot_messages(bot(enemy), MSG_INTEL_PICKUP, from)[0]->bytes,
              (std::vector<uint8_t>{MSG_INTEL_PICKUP, a}));
    from = mark(enemy);
    ASSERT_TRUE(walk_to({{runner, base[0], base[1]}}));
    int at = wait_for(enemy, MSG_INTEL_CAPTURE, from);
    ASSERT_GE(at, 0);
    std::vector<const BotMessage*> after = get_game_messages(bot(enemy), (size_t)at);
    ASSERT_GE(after.size(), 2u);
    EXPECT_EQ(after[0]->bytes, (std::vector<uint8_t>{MSG_INTEL_CAPTURE, a, 0}));
    ASSERT_EQ(after[1]->id, MSG_MOVE_OBJECT);
    EXPECT_EQ(after[1]->bytes[1], 1);
    intel[0] = get_message_float(after[1]->bytes, 4);
    intel[1] = get_message_float(after[1]->bytes, 8);
    EXPECT_GE(intel[0], 386.0f);

    // The helper takes it and dies by changing weapon: the intel drops
    // where he stood, announced before his death.
    from = mark(enemy);
    ASSERT_TRUE(walk_to({{helper, intel[0], intel[1]}}));
    ASSERT_GE(wait_for(enemy, MSG_INTEL_PICKUP, from), 0);
    from = mark(enemy);
    const ChangeWeapon change{MSG_CHANGE_WEAPON, 0, WEAPON_SMG};
    bot_send(bot(helper), &change, sizeof change);
    int killed = wait_for(enemy, MSG_KILL, from);
    ASSERT_GE(killed, 0);
    std::vector<const BotMessage*> drops = find_bot_messages(bot(enemy), MSG_INTEL_DROP, from);
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_LT(drops[0] - bot(enemy)->received.data(), killed);
    EXPECT_EQ(drops[0]->bytes[1], b);
    EXPECT_EQ(get_message_float(drops[0]->bytes, 4), intel[0]);
    EXPECT_EQ(get_message_float(drops[0]->bytes, 8), intel[1]);
    EXPECT_EQ(get_message_float(drops[0]->bytes, 12), (float)E2E_GROUND_Z);

    // The runner picks it up there and scores the winning capture.
    from = mark(enemy);
    ASSERT_TRUE(walk_to({{runner, intel[0], intel[1]}}));
    ASSERT_GE(wait_for(enemy, MSG_INTEL_PICKUP, from), 0);
    ASSERT_TRUE(walk_to({{runner, base[0], base[1]}}, 30000, false));
    at = wait_for(enemy, MSG_INTEL_CAPTURE, from);
    ASSERT_GE(at, 0);
    service_for(E2E_QUIET_MS);
    bool helper_back = false;
    for (size_t i = (size_t)killed; i < (size_t)at; i++)
        helper_back |= bot(enemy)->received[i].id == MSG_CREATE_PLAYER && bot(enemy)->received[i].bytes[1] == b;
    std::vector<uint8_t> living = {a, c};
    if (helper_back)
        living.push_back(b);
    std::sort(living.begin(), living.end());

    after = get_game_messages(bot(enemy), (size_t)at);
    ASSERT_GE(after.size(), 5 + living.size());
    EXPECT_EQ(after[0]->bytes, (std::vector<uint8_t>{MSG_INTEL_CAPTURE, a, 1}));
    for (int i = 0; i < 4; i++) {
        SCOPED_TRACE(i);
        const BotMessage* move = after[1 + (size_t)i];
        ASSERT_EQ(move->id, MSG_MOVE_OBJECT);
        EXPECT_EQ(move->bytes[1], i);
        float x = get_message_float(move->bytes, 4);
        EXPECT_TRUE(i % 2 == 0 ? x < 128.0f : x >= 386.0f) << x;
    }
    for (size_t i = 0; i < living.size(); i++) {
        const BotMessage* spawn = after[5 + i];
        ASSERT_EQ(spawn->id, MSG_CREATE_PLAYER);
        EXPECT_EQ(spawn->bytes[1], living[i]);
    }

    // A new round: no captures, nothing carried; the runner keeps his points.
    ASSERT_EQ(load(newcomer), 0);
    state = get_first_state(newcomer);
    EXPECT_EQ(get_message_word(state, 12), 0u);
    EXPECT_EQ(get_message_word(state, 16), 0u);
    EXPECT_EQ(get_message_word(state, 20), 2u);
    EXPECT_EQ(get_message_word(state, 24) & 3u, 0u);
    EXPECT_EQ(get_listed_score(newcomer, a), 2 * 10);
}
