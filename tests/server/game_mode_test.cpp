#include "engine/map/map_query.h"
#include "server/ctf_mode.h"
#include "server/game_mode.h"
#include "server/server_config.h"
#include "server/spawn_placement.h"
#include "server/tc_mode.h"
#include "shared/random.h"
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
