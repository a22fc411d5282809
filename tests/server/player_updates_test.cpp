#include "server/grenades.h"
#include "server/player_updates.h"
#include "shared/clock.h"
#include "shared/player.h"
#include "tests/server/server_harness.h"

#include <cstring>

namespace {

using PlayerUpdatesTest = ServerHarnessTest;

// Puts player 0 just above the slab map's ground (z 40), falling at speed.
void drop_player(float speed)
{
    Player& p = players[0];
    p.position[2] = p.eye[2] = 40.0f - 2.25f - 0.1f;
    p.velocity[2] = speed;
    p.airborne = 1;
}

} // namespace

// A hard landing hurts: a survivor gets Hit with his health and no source;
// a fatal one is a Kill of type fall for everybody, and the mode respawns
// him once his time comes.
TEST_F(PlayerUpdatesTest, HardLandingsHurtAndTheDeadRespawn)
{
    start();
    ASSERT_EQ(join_harness_bot(&harness, &bots[0], 2, 0), 0);
    ASSERT_EQ(join_harness_bot(&harness, &bots[1], 3, 1), 0);

    drop_player(0.65f);
    ASSERT_TRUE(run_harness_until(&harness, {}, [&] { return !find_bot_messages(&bots[0], MSG_HIT).empty(); }));
    const std::vector<uint8_t>& hit = find_bot_messages(&bots[0], MSG_HIT)[0]->bytes;
    ASSERT_EQ(hit.size(), sizeof(Hit));
    EXPECT_EQ(hit[1], players[0].health);
    EXPECT_GT(hit[1], 0);
    EXPECT_LT(hit[1], 100);
    EXPECT_EQ(hit[2], 0);
    EXPECT_TRUE(find_bot_messages(&bots[1], MSG_HIT).empty());

    size_t creates = find_bot_messages(&bots[1], MSG_CREATE_PLAYER).size();
    drop_player(0.95f);
    ASSERT_TRUE(run_harness_until(&harness, {}, [&] { return !find_bot_messages(&bots[1], MSG_KILL).empty(); }));
    EXPECT_EQ(find_bot_messages(&bots[1], MSG_KILL)[0]->bytes, (std::vector<uint8_t>{MSG_KILL, 0, 0, KILL_FALL, 5}));
    EXPECT_EQ(players[0].alive, 0);
    ASSERT_TRUE(run_harness_until(&harness, {}, [&] {
        return find_bot_messages(&bots[1], MSG_CREATE_PLAYER).size() > creates;
    }, 12000));
    EXPECT_EQ(players[0].alive, 1);
    EXPECT_EQ(players[0].health, 100);
    EXPECT_LT(players[0].position[0], 128.0f);
}

// The WorldUpdate goes out every 0.1 s at most, to joined players only.
TEST_F(PlayerUpdatesTest, WorldUpdateEveryTenthOfASecondToJoinedPlayers)
{
    start();
    ASSERT_EQ(join_harness_bot(&harness, &bots[0], 2, 0), 0);
    ASSERT_EQ(connect_harness_bot(&harness, &bots[1], 3), 0);
    size_t from = bots[0].received.size();
    run_harness_for(&harness, {}, 1000);
    size_t updates = find_bot_messages(&bots[0], MSG_WORLD_UPDATE, from).size();
    // Generous bounds: a loaded machine ticks late, never early.
    EXPECT_GE(updates, 3u);
    EXPECT_LE(updates, 12u);
    EXPECT_TRUE(find_bot_messages(&bots[1], MSG_WORLD_UPDATE).empty());
}

// A player who leaves takes his live grenades with him, and a newcomer in
// his slot starts without a life, keys or a reload of the last one's.
TEST_F(PlayerUpdatesTest, LeavingClearsTheSlotsPendingState)
{
    start();
    ASSERT_EQ(join_harness_bot(&harness, &bots[0], 2, 0), 0);
    ASSERT_EQ(join_harness_bot(&harness, &bots[1], 3, 1), 0);
    for (int i = 0; i < 3; i++) {
        live_grenades[i] = {{300.5f, 300.5f, 20.0f}, {0, 0, 0}, game_time + 60.0, i == 1 ? 1 : 0};
    }
    live_grenade_count = 3;
    players[0].key_forward = players[0].key_use = 1;
    players[0].reload_end_time = 5.0;
    ASSERT_EQ(disconnect_harness_bot(&harness, &bots[0]), 0);
    ASSERT_EQ(live_grenade_count, 1);
    EXPECT_EQ(live_grenades[0].owner, 1);
    ASSERT_EQ(connect_harness_bot(&harness, &bots[2], 4), 0);
    ASSERT_EQ(get_bot_slot(&bots[2]), 0);
    EXPECT_EQ(players[0].alive, 0);
    EXPECT_EQ(players[0].key_forward, 0);
    EXPECT_EQ(players[0].key_use, 0);
    EXPECT_EQ(players[0].reload_end_time, 0.0);
}

// One reload step by weapon, clip and reserve: a whole-clip gun fills its
// clip and is done; the shotgun moves one round and goes on only while
// there is room and a round left.
TEST(Reloads, OneStepByWeapon)
{
    const struct {
        int32_t weapon, clip, reserve;
        int32_t clip_after, reserve_after;
        bool goes_on;
    } cases[] = {
        {WEAPON_SEMI, 3, 5, 8, 0, false},      {WEAPON_SEMI, 3, 50, 10, 43, false},
        {WEAPON_SMG, 0, 120, 30, 90, false},   {WEAPON_SHOTGUN, 4, 1, 5, 0, false},
        {WEAPON_SHOTGUN, 2, 10, 3, 9, true},   {WEAPON_SHOTGUN, 5, 10, 6, 9, false},
        {WEAPON_SHOTGUN, 6, 10, 6, 10, false}, {WEAPON_SHOTGUN, 3, 0, 3, 0, false},
    };
    game_time = 50.0;
    for (const auto& c : cases) {
        Player& p = players[0];
        p.weapon = c.weapon;
        p.clip = c.clip;
        p.reserve = c.reserve;
        p.reload_end_time = 49.0;
        advance_reload(0);
        EXPECT_EQ(p.clip, c.clip_after) << c.weapon << " " << c.clip;
        EXPECT_EQ(p.reserve, c.reserve_after) << c.weapon << " " << c.clip;
        EXPECT_EQ(p.reload_end_time, c.goes_on ? 50.0 + 0.5f : 0.0) << c.weapon << " " << c.clip;
    }
}

// Restocks come more than 3 s apart and only when something is missing.
TEST(Restock, AtMostOnceInFourSecondsAndOnlyWhenNeeded)
{
    Player& p = players[0];
    memset(&p, 0, sizeof p);
    p.weapon = WEAPON_SEMI;
    restock_player(&p);
    restock_at_base(&p, 1000);
    EXPECT_EQ(p.next_restock_time, 0);
    p.grenades = 0;
    restock_at_base(&p, 1000);
    EXPECT_EQ(p.grenades, 3);
    EXPECT_EQ(p.next_restock_time, 1003);
    p.health = 10;
    restock_at_base(&p, 1003);
    EXPECT_EQ(p.health, 10);
    restock_at_base(&p, 1004);
    EXPECT_EQ(p.health, 100);
}

// Holding the trigger fires a round per interval, and a shotgun shot stops
// its reload; a tick that fires completes no reload step.
TEST_F(PlayerUpdatesTest, FiringSpendsRoundsAndStopsTheShotgunsReload)
{
    start();
    ASSERT_EQ(join_harness_bot(&harness, &bots[0], 2, 0, WEAPON_SHOTGUN), 0);
    Player& p = players[0];
    p.clip = 3;
    p.reload_end_time = game_time - 1.0;
    p.key_use = 1;
    p.next_use_time = 0.0;
    update_players(time(nullptr));
    EXPECT_EQ(p.clip, 2);
    EXPECT_EQ(p.reserve, 48);
    EXPECT_EQ(p.reload_end_time, 0.0);
    update_players(time(nullptr));
    EXPECT_EQ(p.clip, 2); // the shotgun fires once a second
    p.key_use = 0;
    p.reload_end_time = game_time - 1.0;
    update_players(time(nullptr));
    EXPECT_EQ(p.clip, 3);
    EXPECT_EQ(p.reserve, 47);
}
