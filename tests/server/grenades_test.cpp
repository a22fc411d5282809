#include "engine/map/map_query.h"
#include "engine/map/voxel_storage.h"
#include "server/game_mode.h"
#include "server/grenades.h"
#include "shared/clock.h"
#include "shared/map_edits.h"
#include "shared/player.h"
#include "tests/server/server_harness.h"
#include "tests/support/test_maps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// A living player of team whose eye is at (x, y, z).
void place_player(int slot, int32_t team, float x, float y, float z)
{
    Player& p = players[slot];
    p.connected = 1;
    p.alive = 1;
    p.team = team;
    p.id = slot;
    p.health = 100;
    p.position[0] = p.eye[0] = x;
    p.position[1] = p.eye[1] = y;
    p.position[2] = p.eye[2] = z;
}

void add_grenade(float x, float y, float z, double explode_time, int owner)
{
    live_grenades[live_grenade_count++] = {{x, y, z}, {0, 0, 0}, explode_time, owner};
}

class GrenadesTest : public testing::Test {
protected:
    void SetUp() override
    {
        load_test_map(make_slab_map(40, 41, 0x336633));
        memset(players, 0, sizeof players);
        clear_live_grenades();
        game_time = 100.0;
        frame_time = 1.0 / 60.0;
    }
};

} // namespace

TEST(GrenadeFuse, TheServerRunsZeroToThreeSeconds)
{
    const struct {
        float claimed, run;
    } cases[] = {{NAN, 3.0f}, {INFINITY, 3.0f}, {-INFINITY, 0.0f}, {-5.0f, 0.0f}, {10.0f, 3.0f}, {1.5f, 1.5f}};
    for (const auto& c : cases)
        EXPECT_EQ(clamp_grenade_fuse(c.claimed), c.run) << c.claimed;
}

// The 16-cube, the damage by distance, spared team-mates, the thrower's own
// death at distance 0, and a wall that shields.
TEST_F(GrenadesTest, BlastReachesPlayersInTheCubeInSight)
{
    const float g[3] = {100.5f, 100.5f, 30.5f};
    build_block(100, 103, 30, 0x808080);
    const struct {
        int32_t team;
        float dx, dy;
        int32_t health; // afterwards
    } cases[] = {
        {TEAM_0, 0.0f, 0.0f, 100 - 4096}, // the thrower
        {TEAM_1, 16.0f, 0.0f, 100},
        {TEAM_1, 15.9f, 0.0f, 100 - 16},
        {TEAM_0, -3.0f, 0.0f, 100},       // a team-mate
        {TEAM_1, 0.0f, 6.0f, 100},        // behind the block at y 103
        {TEAM_1, 0.0f, -10.0f, 100 - 40},
    };
    for (int i = 0; i < (int)(sizeof cases / sizeof cases[0]); i++)
        place_player(i, cases[i].team, g[0] + cases[i].dx, g[1] + cases[i].dy, g[2]);
    add_grenade(g[0], g[1], g[2], game_time - 0.01, 0);
    update_grenades();
    EXPECT_EQ(live_grenade_count, 0);
    for (int i = 0; i < (int)(sizeof cases / sizeof cases[0]); i++) {
        EXPECT_EQ(players[i].health, cases[i].health) << i;
        EXPECT_EQ(players[i].alive, cases[i].health > 0 ? 1 : 0) << i;
    }
}

TEST_F(GrenadesTest, LineOfSightStopsAtTheFirstSolidCellWithin32)
{
    build_block(110, 100, 30, 0x808080);
    const float eye[3] = {100.5f, 100.5f, 30.5f};
    const struct {
        float to[3];
        int clear;
    } cases[] = {
        {{109.5f, 100.5f, 30.5f}, 1}, {{112.5f, 100.5f, 30.5f}, 0}, {{100.5f, 100.5f, 30.5f}, 1},
        {{100.5f, 100.5f, 45.5f}, 0}, // into the ground
        {{145.5f, 100.5f, 30.5f}, 0}, // the block lies within the first 32 cells
    };
    for (const auto& c : cases)
        EXPECT_EQ(check_line_of_sight(eye, c.to), c.clear) << c.to[0] << "," << c.to[2];
    // Beyond 32 cells the walk stops: a block past them does not shield.
    const float far_eye[3] = {60.5f, 100.5f, 30.5f};
    const float beyond[3] = {115.5f, 100.5f, 30.5f};
    EXPECT_EQ(check_line_of_sight(far_eye, beyond), 1);
}

// Into the ground the vertical speed turns; into a wall the one across it;
// either way the grenade stays where it was and keeps 0.36 of its speed.
TEST_F(GrenadesTest, BouncesOffTheFaceItCrossed)
{
    build_block(102, 100, 30, 0x808080);
    const struct {
        float start[3], velocity[3];
        int turned; // axis
    } cases[] = {{{100.5f, 100.5f, 39.5f}, {0.0f, 0.0f, 1.0f}, 2}, {{101.5f, 100.5f, 30.5f}, {2.0f, 0.0f, 0.0f}, 0}};
    for (const auto& c : cases) {
        clear_live_grenades();
        live_grenades[live_grenade_count++] = {{c.start[0], c.start[1], c.start[2]},
                                               {c.velocity[0], c.velocity[1], c.velocity[2]}, game_time + 10.0, 0};
        float before[3] = {c.velocity[0], c.velocity[1], c.velocity[2] + (float)frame_time};
        update_grenades();
        const Grenade& g = live_grenades[0];
        for (int k = 0; k < 3; k++) {
            EXPECT_EQ(g.position[k], c.start[k]) << k;
            float expected = (k == c.turned ? -before[k] : before[k]) * 0.36f;
            EXPECT_FLOAT_EQ(g.velocity[k], expected) << k;
        }
    }
}

// Blasts in the water layer or outside the columns cut nothing and tell
// nobody; one in the lowest editable layer does both. Every due grenade
// goes off in the same tick, the others fly on.
TEST(GrenadeBlasts, OnlyCellsOfTheEditableMapAreCut)
{
    ServerHarness harness;
    ASSERT_EQ(start_harness(&harness, MODE_CTF, make_slab_map(60, 62, 0x336633)), 0);
    BotClient watcher;
    ASSERT_EQ(join_harness_bot(&harness, &watcher, 2, 1), 0);
    players[0].position[0] = players[0].eye[0] = 400.5f;
    size_t from = watcher.received.size();
    clear_live_grenades();
    add_grenade(100.5f, 100.5f, 63.5f, game_time - 1.0, 0);
    add_grenade(-3.5f, 100.5f, 61.5f, game_time - 1.0, 0);
    add_grenade(100.5f, 600.5f, 61.5f, game_time - 1.0, 0);
    add_grenade(200.5f, 200.5f, 20.0f, game_time + 60.0, 0);
    add_grenade(300.5f, 300.5f, 62.5f, game_time - 1.0, 0);
    update_grenades();
    EXPECT_EQ(live_grenade_count, 1);
    EXPECT_EQ(live_grenades[0].position[0], 200.5f);
    EXPECT_TRUE(is_voxel_solid_bounded(100, 100, 62));
    EXPECT_TRUE(is_voxel_solid_bounded(0, 100, 61));
    EXPECT_FALSE(is_voxel_solid_bounded(300, 300, 61));
    run_harness_until(&harness, {&watcher}, [&] { return !find_bot_messages(&watcher, MSG_BLOCK_ACTION, from).empty(); });
    run_harness_for(&harness, {&watcher}, 300);
    std::vector<const BotMessage*> blasts = find_bot_messages(&watcher, MSG_BLOCK_ACTION, from);
    ASSERT_EQ(blasts.size(), 1u);
    BlockAction a;
    memcpy(&a, blasts[0]->bytes.data(), sizeof a);
    EXPECT_EQ(a.action, BLOCK_DESTROY_CUBE);
    EXPECT_EQ(a.x, 300);
    EXPECT_EQ(a.z, 62);
    bot_abandon(&watcher);
    stop_harness(&harness);
}
