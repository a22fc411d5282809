// The client's copy of the game modes: the state data's mode part, the
// objects' models, icons and HUD models, and the grid label.
#include "tests/client/game/game_fixture.h"

#include <cmath>
#include <limits>

#include "client/game/client_state.h"
#include "client/game/game_modes.h"
#include "client/game/hud_images.h"
#include "client/game/world_objects.h"
#include "shared/player.h"

namespace {

using GameModesTest = GameTest;

// Sets a carrier or a place for each intel, depending on its flag. With carried = 1, intel 1 gets
// carrier 11 and intel 0 lies at x 50; the bases stand at x 30 and 430 whatever the flags are.
StateData make_ctf_state(uint32_t carried)
{
    StateData state{};
    state.mode = MODE_CTF;
    CtfStatePart& ctf = state.mode_part.ctf;
    ctf.team_score[0] = 2;
    ctf.team_score[1] = 5;
    ctf.capture_limit = 8;
    ctf.carried_flags = carried;
    for (int i = 0; i < 2; i++) {
        if ((carried >> (1 - i)) & 1) {
            ctf.intel[i].carrier = (uint8_t)(10 + i);
        } else {
            ctf.intel[i].position[0] = 50.0f + 100.0f * i;
            ctf.intel[i].position[1] = 60.0f;
            ctf.intel[i].position[2] = 39.0f;
        }
        ctf.base[i][0] = 30.0f + 400.0f * i;
        ctf.base[i][1] = 250.0f;
        ctf.base[i][2] = 39.0f;
    }
    return state;
}

} // namespace

// Bit 0 of the flags is team 1's intel, bit 1 team 0's: a carried intel
// keeps its place and is drawn on its carrier.
TEST_F(GameModesTest, CaptureTheFlagStateForEachPairOfFlags)
{
    for (uint32_t flags = 0; flags < 4; flags++) {
        // Puts a mark of -7 in x and a placed kind before each state is read. A carried intel must
        // still show the mark afterwards, which proves its place was not written.
        for (int i = 0; i < 2; i++) {
            world_objects[i].position[0] = -7.0f;
            world_objects[i].kind = OBJECT_PLACED;
        }
        StateData state = make_ctf_state(flags);
        ASSERT_TRUE(is_mode_state_valid(&state));
        read_ctf_state(&state);
        EXPECT_EQ(match_state.mode_object_count, 4);
        EXPECT_EQ(match_state.team_score[1], 5);
        EXPECT_EQ(match_state.capture_limit, 8);
        // Objects 0 and 1 are the intels, 2 and 3 the bases, so this is team 1's base at 30 + 400.
        EXPECT_EQ(world_objects[3].position[0], 430.0f);
        for (int i = 0; i < 2; i++) {
            // With flags 2, intel 0 is carried by player 10 and keeps x -7, while intel 1 has
            // owner -1 and lies at 150.
            bool carried = (flags >> (1 - i)) & 1;
            EXPECT_EQ(world_objects[i].kind, carried ? OBJECT_CARRIED : OBJECT_PLACED) << flags << " " << i;
            EXPECT_EQ(mode_objects[i].owner, carried ? 10 + i : -1) << flags << " " << i;
            EXPECT_EQ(world_objects[i].position[0], carried ? -7.0f : 50.0f + 100.0f * i) << flags << " " << i;
        }
    }
}

TEST_F(GameModesTest, TerritoryStateCountsAtMostSixteen)
{
    StateData state{};
    state.mode = MODE_TC;
    // A count over the limit is accepted and cut to 16, not refused: the validity check below
    // still passes.
    state.mode_part.tc.territory_count = 20;
    for (int i = 0; i < STATE_TERRITORY_SLOTS; i++) {
        state.mode_part.tc.territories[i].x = (float)i;
        // Owners run 0, 1, 2, 0 and so on, so territory 1 must get team 1's model and territory 2
        // the neutral one.
        state.mode_part.tc.territories[i].owner = (int8_t)(i % 3);
    }
    match_state.mode = MODE_TC;
    // Left over as if from a capture on an earlier map; reading the new state has to clear both
    // values.
    mode_objects[2].progress = 0.7f;
    mode_objects[2].capture_rate = 2;
    ASSERT_TRUE(is_mode_state_valid(&state));
    read_tc_state(&state);
    attach_mode_models();
    EXPECT_EQ(match_state.mode_object_count, 16);
    EXPECT_EQ(object_count, 16);
    EXPECT_EQ(world_objects[15].position[0], 15.0f);
    EXPECT_EQ(world_objects[2].model, model(MODEL_CP_N));
    EXPECT_EQ(world_objects[1].model, model(MODEL_CP_G));
    EXPECT_EQ(world_objects[0].axis_y[1], 0.3f);
    EXPECT_EQ(mode_objects[2].progress, 0.0f) << "no capture of an earlier map is left";
    EXPECT_EQ(mode_objects[2].capture_rate, 0);

    // Reading an empty state must shrink the object table again, not leave the sixteen from
    // before.
    state.mode_part.tc.territory_count = 0;
    read_tc_state(&state);
    attach_mode_models();
    EXPECT_EQ(object_count, 0);
}

TEST_F(GameModesTest, AStateThatNamesNoPlayerOrTeamIsRefused)
{
    // Flag bit 0 marks intel 1 as carried, so its carrier is the one that gets checked. 32 is the
    // first number past the last player slot.
    StateData carried = make_ctf_state(1);
    carried.mode_part.ctf.intel[1].carrier = 32;
    EXPECT_FALSE(is_mode_state_valid(&carried));
    StateData placed = make_ctf_state(0);
    placed.mode_part.ctf.base[1][2] = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(is_mode_state_valid(&placed));
    StateData tc{};
    tc.mode = MODE_TC;
    tc.mode_part.tc.territory_count = 3;
    // Index 2 is the last one inside the count of 3, and owner 3 is one above the neutral value,
    // the highest that is allowed.
    tc.mode_part.tc.territories[2].owner = 3;
    EXPECT_FALSE(is_mode_state_valid(&tc));
    tc.mode_part.tc.territories[2].owner = TEAM_NEUTRAL;
    tc.mode_part.tc.territories[5].owner = -9; // past the count
    EXPECT_TRUE(is_mode_state_valid(&tc));
}

TEST_F(GameModesTest, CaptureTheFlagModelsAndIcons)
{
    // hud_images points at these locals, so the pointers must be cleared before the test returns.
    // The checks in between are EXPECTs, which carry on after a failure and so reach that line.
    Bitmap intel, medical;
    hud_images.intel_bitmap = &intel;
    hud_images.medical_bitmap = &medical;
    start_ctf();
    EXPECT_EQ(object_count, 4);
    const int models[4] = {MODEL_INTEL_B, MODEL_INTEL_G, MODEL_CP_B, MODEL_CP_G};
    const float scales[4] = {0.2f, 0.2f, 0.3f, 0.3f};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(world_objects[i].model, model(models[i]));
        EXPECT_EQ(world_objects[i].axis_x[0], scales[i]);
        EXPECT_EQ(world_objects[i].axis_z[2], scales[i]);
        Bitmap* bitmap = nullptr;
        uint32_t tint = 0;
        // start_ctf selected the handlers, so this goes through the table to the capture the flag
        // icon function.
        mode_handlers.map_icon(i, &bitmap, &tint);
        EXPECT_EQ(bitmap, i < 2 ? &intel : &medical);
        // Objects alternate between the teams, intels and bases alike, so i % 2 is the owning
        // team.
        EXPECT_EQ(tint, teams[i % 2].color);
    }
    hud_images.intel_bitmap = hud_images.medical_bitmap = nullptr;
}

// White for a neutral territory, and for an owner that names no team.
TEST_F(GameModesTest, TerritoryIconsTakeTheOwnersColour)
{
    Bitmap command;
    hud_images.command_bitmap = &command;
    start_tc({2, 1, 0});
    // The state reader would not be given such an owner, so it is written straight into the object
    // after the start.
    mode_objects[2].owner = 77;
    const uint32_t tints[3] = {0xFFFFFF, teams[1].color, 0xFFFFFF};
    for (int i = 0; i < 3; i++) {
        Bitmap* bitmap = nullptr;
        uint32_t tint = 0;
        tc_map_icon(i, &bitmap, &tint);
        EXPECT_EQ(bitmap, &command);
        EXPECT_EQ(tint, tints[i]) << i;
    }
    hud_images.command_bitmap = nullptr;
}

TEST_F(GameModesTest, GridLabels)
{
    // Cells are 64 wide, with letters along x and digits along y: 100.5 / 64 gives column 1, B,
    // and 300.2 / 64 gives row 4, shown as 5. Places off the map take the nearest edge cell, even
    // at 1e30, which does not fit an int.
    const struct {
        float x, y;
        const char* label;
    } cases[] = {{100.5f, 300.2f, "B5"}, {0, 0, "A1"},  {511.9f, 511.9f, "H8"}, {64, 63.9f, "B1"},
                 {-3, 600, "A8"},        {1e30f, -1e30f, "H1"}};
    for (const auto& c : cases) {
        Sprite s{};
        s.position[0] = c.x;
        s.position[1] = c.y;
        format_grid_label(&s);
        EXPECT_STREQ(grid_label, c.label) << c.x << ", " << c.y;
    }
}

// Nearer than 16 on x and y; the lower index when two are.
TEST_F(GameModesTest, TheNearTerritoryShowsInTheView)
{
    start_tc({1, 0, 2});
    Player& me = players[FIXTURE_LOCAL];
    // Puts the territories 10 from the eye at (100, 100), where 1 and 2 are both near. Territory 0
    // is then moved to exactly 16 away in x, which is outside, so 1 wins as the lower index.
    for (int i = 0; i < 3; i++) {
        world_objects[i].position[0] = 110.0f;
        world_objects[i].position[1] = 110.0f;
    }
    world_objects[0].position[0] = 116.0f;
    me.eye[0] = me.eye[1] = 100.0f;
    EXPECT_EQ(find_near_territory(), 1) << "16 away in x is not near";
    Sprite sprite;
    ASSERT_EQ(place_near_territory(&sprite), 1);
    // Territory 1 was started with owner 0, so its model is team 0's.
    EXPECT_EQ(sprite.model, model(MODEL_CP_B));
    EXPECT_EQ(sprite.position[0], -0.02f);
    EXPECT_EQ(sprite.position[2], 0.025f);
    EXPECT_EQ(sprite.axis_x[0], -0.0005f);
    EXPECT_EQ(sprite.axis_y[2], 0.0005f);
    EXPECT_EQ(sprite.axis_z[1], 0.0005f);
    // Now 90 or so away in y while x is still near: both distances have to be short.
    me.eye[1] = 200.0f;
    EXPECT_EQ(place_near_territory(&sprite), 0);
}

TEST_F(GameModesTest, TheCarriedIntelShowsInTheCarriersView)
{
    start_ctf();
    Sprite sprite;
    // Both intels are placed and have owner -1, so there is nothing to show and the result is 0.
    EXPECT_EQ(place_carried_intel(&sprite), 0);
    mode_objects[1].owner = FIXTURE_LOCAL;
    ASSERT_EQ(place_carried_intel(&sprite), 1);
    EXPECT_EQ(sprite.model, model(MODEL_INTEL_G));
    // The local player starts in team 0, which made intel 1 the enemy's. Changing his team turns
    // the same intel into his own.
    set_player_team(&players[FIXTURE_LOCAL], 1);
    EXPECT_EQ(place_carried_intel(&sprite), 0) << "his own team's intel";
    // He still owns intel 1 as well; the one shown must be picked by the other team's index, not
    // by the first or last owner match.
    mode_objects[0].owner = FIXTURE_LOCAL;
    ASSERT_EQ(place_carried_intel(&sprite), 1);
    EXPECT_EQ(sprite.model, model(MODEL_INTEL_B));
}
