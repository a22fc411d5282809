#include "engine/map/map_query.h"
#include "server/ctf_mode.h"
#include "server/game_mode.h"
#include "server/server_config.h"
#include "server/spawn_placement.h"
#include "server/tc_mode.h"
#include "server/player_updates.h"
#include "shared/clock.h"
#include "shared/player.h"
#include "shared/random.h"
#include "tests/server/server_harness.h"
#include "tests/support/test_maps.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Land (top z 40) where land(x, y) holds, water (layer 63 only) elsewhere.
void load_land_map(const std::function<bool(int, int)>& land)
{
    load_test_map(make_map_stream([&](int x, int y) { return land(x, y) ? solid_bits(40, 63) : 0; },
                                  [](int, int, int) { return 0x336633u; }));
}

} // namespace

TEST(SpawnPlacement, WaterIsDrawnAgainUpToThirtyTwoTimes)
{
    load_land_map([](int, int) { return false; });
    seed_random(5);
    float point[3];
    pick_surface_point({10, 10, 20, 20}, point);
    EXPECT_EQ(point[2], 63.0f); // the 32nd draw, kept on water
    EXPECT_GE(point[0], 10.5f);
    EXPECT_LT(point[0], 20.0f);

    // One land column in a hundred is found within the draws more often
    // than not; a column centre is always returned.
    load_land_map([](int x, int y) { return x == 15 && y == 15; });
    seed_random(5);
    int found = 0;
    for (int i = 0; i < 20; i++) {
        pick_surface_point({10, 10, 20, 20}, point);
        found += point[2] == 40.0f;
        EXPECT_EQ(point[0] - (float)(int)point[0], 0.5f);
    }
    EXPECT_GT(found, 3);
}

TEST(GameModes, TerritoryCountFollowsTheLand)
{
    const struct {
        bool land;
        uint32_t count;
        int32_t owners[7];
    } cases[] = {{false, 3, {0, TEAM_NEUTRAL, 1}}, {true, 7, {0, 0, 0, TEAM_NEUTRAL, 1, 1, 1}}};
    for (const auto& c : cases) {
        load_land_map([&](int, int) { return c.land; });
        install_game_mode(MODE_TC);
        reset_game_mode();
        ASSERT_EQ(mode_object_count, c.count);
        for (uint32_t k = 0; k < c.count; k++) {
            const ModeObject& t = mode_objects[k];
            EXPECT_EQ(t.owner, c.owners[k]) << k;
            int w = 512 / (int)c.count;
            EXPECT_GE(t.position[0], (float)(k * w));
            EXPECT_LT(t.position[0], (float)((k + 1) * w));
            EXPECT_EQ(t.spawn_area.x0, std::max(0, (int)(t.position[0] - 32.0f)));
            EXPECT_LE(t.spawn_area.x1, 511);
        }
        EXPECT_EQ(team_score[0], (int32_t)c.count / 2);
    }
}

TEST(GameModes, StateDataPartsOfBothModes)
{
    load_land_map([](int, int) { return true; });
    install_game_mode(MODE_CTF);
    reset_game_mode();
    mode_objects[1].owner = 9; // team 1's intel carried by slot 9
    StateData record{};
    game_mode_ops.fill_state(&record);
    uint8_t bytes[sizeof record];
    memcpy(bytes, &record, sizeof record);
    EXPECT_EQ(bytes[11], MODE_CTF);
    uint32_t word;
    memcpy(&word, bytes + 20, 4);
    EXPECT_EQ(word, (uint32_t)capture_limit);
    memcpy(&word, bytes + 24, 4);
    EXPECT_EQ(word, 1u);
    float x;
    memcpy(&x, bytes + 28, 4);
    EXPECT_EQ(x, mode_objects[0].position[0]);
    EXPECT_LT(x, 128.0f);
    EXPECT_EQ(bytes[40], 9);
    memcpy(&x, bytes + 64, 4);
    EXPECT_EQ(x, mode_objects[3].position[0]);
    EXPECT_GE(x, 386.0f);

    install_game_mode(MODE_TC);
    reset_game_mode();
    memset(&record, 0, sizeof record);
    game_mode_ops.fill_state(&record);
    memcpy(bytes, &record, sizeof record);
    EXPECT_EQ(bytes[11], MODE_TC);
    memcpy(&word, bytes + 268, 4);
    EXPECT_EQ(word, 7u);
    memcpy(&x, bytes + 12 + 16 * 6, 4);
    EXPECT_EQ(x, mode_objects[6].position[0]);
    EXPECT_EQ((int8_t)bytes[12 + 16 * 3 + 12], TEAM_NEUTRAL);
    EXPECT_EQ((int8_t)bytes[12 + 16 * 6 + 12], 1);
}

namespace {

using ModeHarnessTest = ServerHarnessTest;

// A living player of team in slot whose eye is at (x, y, z).
void place_player(int slot, int32_t team, float x, float y, float z)
{
    Player& p = players[slot];
    p.connected = p.alive = 1;
    p.team = team;
    p.id = slot;
    p.weapon = WEAPON_SEMI;
    restock_player(&p);
    p.position[0] = p.eye[0] = x;
    p.position[1] = p.eye[1] = y;
    p.position[2] = p.eye[2] = z;
}

} // namespace

// One voxel a step: down into air, up out of ground grown over it (or out
// from below the map), and at rest on ground; the bottom layer counts as
// ground, off the map too.
TEST(GameModes, SettlingMovesOneVoxelAStep)
{
    load_land_map([](int x, int) { return x < 256; });
    const struct {
        float start[3];
        float end_z;
        int steps;
    } cases[] = {
        {{100.5f, 200.5f, 35.0f}, 40.0f, 5}, {{100.5f, 200.5f, 40.0f}, 40.0f, 0},
        {{100.5f, 200.5f, 45.0f}, 40.0f, 5}, {{300.5f, 200.5f, 60.0f}, 63.0f, 3},
        {{600.5f, 200.5f, 61.0f}, 63.0f, 2}, {{300.5f, 200.5f, 70.0f}, 63.0f, 7},
    };
    for (const auto& c : cases) {
        memcpy(mode_objects[0].position, c.start, sizeof c.start);
        int steps = 0;
        while (settle_object(0) && steps < 100)
            steps++;
        EXPECT_EQ(steps, c.steps) << c.start[0] << "," << c.start[2];
        EXPECT_EQ(mode_objects[0].position[2], c.end_z) << c.start[0] << "," << c.start[2];
    }
}

// A dropped intel lies on the ground beneath its carrier, at his own cell
// inside the ground, and inside the map when he was outside it.
TEST(GameModes, DroppedIntelLandsOnTheGroundInsideTheMap)
{
    load_land_map([](int, int) { return true; });
    install_game_mode(MODE_CTF);
    const struct {
        float at[3];
        float lands[3];
    } cases[] = {
        {{100.25f, 200.75f, 30.0f}, {100.25f, 200.75f, 40.0f}},
        {{100.25f, 200.75f, 45.5f}, {100.25f, 200.75f, 45.0f}},
        {{-20.0f, 600.0f, 30.0f}, {0.0f, 511.99997f, 40.0f}},
        {{700.0f, 200.5f, -10.0f}, {511.99997f, 200.5f, 40.0f}},
    };
    for (const auto& c : cases) {
        reset_game_mode();
        memset(players, 0, sizeof players);
        place_player(3, TEAM_1, c.at[0], c.at[1], c.at[2]);
        mode_objects[0].owner = 3;
        drop_intel(3);
        EXPECT_EQ(mode_objects[0].owner, -1);
        for (int k = 0; k < 3; k++)
            EXPECT_EQ(mode_objects[0].position[k], c.lands[k]) << c.at[0] << " axis " << k;
    }
    // Not a carrier: nothing moves.
    reset_game_mode();
    float home[3];
    memcpy(home, mode_objects[0].position, sizeof home);
    drop_intel(3);
    EXPECT_EQ(memcmp(home, mode_objects[0].position, sizeof home), 0);
}

// At his base a carrier captures only strictly within 2 on each axis; the
// capture scores 10, returns the intel home and is not a restock.
TEST(GameModes, CaptureAtTheBaseIsStrict)
{
    load_land_map([](int, int) { return true; });
    install_game_mode(MODE_CTF);
    capture_limit = 3;
    for (float off : {2.0f, 1.99f}) {
        reset_game_mode();
        memset(players, 0, sizeof players);
        const float* base = mode_objects[CTF_BASE_0].position;
        place_player(0, TEAM_0, base[0] + off, base[1], base[2] - 2.25f);
        players[0].health = 50;
        mode_objects[1].owner = 0;
        game_mode_ops.update(1000);
        bool captured = off < 2.0f;
        EXPECT_EQ(team_score[0], captured ? 1 : 0) << off;
        EXPECT_EQ(mode_objects[1].owner, captured ? -1 : 0) << off;
        EXPECT_EQ(players[0].score, captured ? 10 : 0) << off;
        EXPECT_GE(mode_objects[1].position[0], captured ? 386.0f : 0.0f) << off;
        EXPECT_EQ(players[0].health, 50) << off;
    }
}

// Territory control by the numbers near a territory (the water map's
// three: team 0's, neutral, team 1's). The rate is announced (and kept)
// when it changes while progress runs or it is positive.
TEST(GameModes, TerritoryRatesByTheNumbersNearIt)
{
    load_land_map([](int, int) { return false; });
    install_game_mode(MODE_TC);
    frame_time = 1.0;
    const struct {
        const char* name;
        int territory, attackers, defenders; // attackers of team 0, defenders of team 1
        int32_t capturing_before;
        float progress_before;
        int32_t rate, capturing;
        float progress;
    } cases[] = {
        {"two against one", 2, 2, 1, TEAM_NEUTRAL, 0.0f, 1, TEAM_0, 0.05f},
        {"outnumbered without progress", 2, 1, 2, TEAM_NEUTRAL, 0.0f, 0, TEAM_0, 0.0f},
        {"outnumbered with progress", 2, 1, 3, TEAM_0, 0.5f, -2, TEAM_0, 0.4f},
        {"neutral, equal numbers", 1, 1, 1, TEAM_0, 0.4f, 0, TEAM_0, 0.4f},
        {"neutral, the other side gains", 1, 1, 2, TEAM_0, 0.4f, 1, TEAM_1, 0.05f},
        {"a dead attacker counts nowhere", 2, 1, 1, TEAM_NEUTRAL, 0.0f, 0, TEAM_0, 0.0f},
    };
    for (const auto& c : cases) {
        reset_game_mode();
        memset(players, 0, sizeof players);
        ModeObject& t = mode_objects[c.territory];
        t.capturing_team = c.capturing_before;
        t.progress = c.progress_before;
        int slot = 0;
        for (int i = 0; i < c.attackers; i++)
            place_player(slot++, TEAM_0, t.position[0] + 15.0f, t.position[1] - 15.0f, 20.0f);
        for (int i = 0; i < c.defenders; i++)
            place_player(slot++, TEAM_1, t.position[0] - 15.0f, t.position[1], 20.0f);
        if (strstr(c.name, "dead")) {
            place_player(slot, TEAM_0, t.position[0], t.position[1], 20.0f);
            players[slot].alive = 0;
        }
        place_player(20, TEAM_0, t.position[0] + 16.0f, t.position[1], 20.0f); // just out of reach
        game_mode_ops.update(1000);
        EXPECT_EQ(t.capture_rate, c.rate) << c.name;
        EXPECT_EQ(t.capturing_team, c.capturing) << c.name;
        EXPECT_FLOAT_EQ(t.progress, c.progress) << c.name;
    }
}

// A full capture of the other team's last territory wins, even with a
// neutral one left: the territories and scores start again and the living
// are respawned; a team left without territories would spawn on its half.
TEST(GameModes, TerritoryWinAndSpawnsWithoutTerritories)
{
    load_land_map([](int, int) { return true; });
    install_game_mode(MODE_TC);
    frame_time = 0.1;
    reset_game_mode();
    memset(players, 0, sizeof players);
    for (uint32_t k = 0; k < mode_object_count; k++)
        if (mode_objects[k].owner == TEAM_1 && k != 6)
            mode_objects[k].owner = TEAM_0;
    ModeObject& last = mode_objects[6];
    last.capturing_team = TEAM_0;
    last.capture_rate = 1;
    last.progress = 0.999f;
    place_player(0, TEAM_0, last.position[0], last.position[1], 20.0f);
    place_player(1, TEAM_1, 10.5f, 10.5f, 20.0f);
    game_mode_ops.update(1000);
    const int32_t owners[7] = {0, 0, 0, TEAM_NEUTRAL, 1, 1, 1};
    for (int k = 0; k < 7; k++)
        EXPECT_EQ(mode_objects[k].owner, owners[k]) << k;
    EXPECT_EQ(team_score[0], 3);
    EXPECT_EQ(team_score[1], 3);
    EXPECT_GE(players[1].position[0], 292.0f - 32.0f); // near one of team 1's new territories

    for (uint32_t k = 0; k < mode_object_count; k++)
        mode_objects[k].owner = TEAM_0;
    for (int i = 0; i < 20; i++) {
        game_mode_ops.respawn(&players[1]);
        EXPECT_GE(players[1].position[0], 256.0f);
        float point[3];
        pick_first_spawn_point(TEAM_1, point);
        EXPECT_GE(point[0], 256.0f);
    }
}

// Each settling step of a tick goes to every peer; a carried intel is not
// settled.
TEST_F(ModeHarnessTest, EachSettlingStepIsAMoveObject)
{
    start();
    ASSERT_EQ(connect_harness_bot(&harness, &bots[0], 2), 0);
    size_t from = bots[0].received.size();
    mode_objects[0].position[2] = 35.0f;
    mode_objects[1].position[2] = 30.0f;
    mode_objects[1].owner = 5;
    ASSERT_TRUE(run_harness_until(&harness, {}, [&] {
        return find_bot_messages(&bots[0], MSG_MOVE_OBJECT, from).size() >= 5;
    }));
    run_harness_for(&harness, {}, 300);
    std::vector<const BotMessage*> moves = find_bot_messages(&bots[0], MSG_MOVE_OBJECT, from);
    ASSERT_EQ(moves.size(), 5u);
    for (size_t i = 0; i < moves.size(); i++) {
        MoveObject m;
        memcpy(&m, moves[i]->bytes.data(), sizeof m);
        EXPECT_EQ(m.object, 0);
        EXPECT_EQ(m.z, 36.0f + (float)i);
    }
    EXPECT_EQ(mode_objects[1].position[2], 30.0f);
}

// A carrier who leaves drops the intel where he stood, before everybody
// hears that he left.
TEST_F(ModeHarnessTest, ALeavingCarrierDropsTheIntel)
{
    start();
    ASSERT_EQ(join_harness_bot(&harness, &bots[0], 2, 0), 0);
    ASSERT_EQ(connect_harness_bot(&harness, &bots[1], 3), 0);
    mode_objects[1].owner = 0;
    size_t from = bots[1].received.size();
    ASSERT_EQ(disconnect_harness_bot(&harness, &bots[0]), 0);
    ASSERT_TRUE(run_harness_until(&harness, {}, [&] { return !find_bot_messages(&bots[1], MSG_PLAYER_LEFT, from).empty(); }));
    std::vector<const BotMessage*> drops = find_bot_messages(&bots[1], MSG_INTEL_DROP, from);
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_LT(drops[0], find_bot_messages(&bots[1], MSG_PLAYER_LEFT, from)[0]);
    EXPECT_EQ(mode_objects[1].owner, -1);
    EXPECT_EQ(mode_objects[1].position[0], players[0].position[0]);
    EXPECT_EQ(mode_objects[1].position[2], 40.0f);
}
