/*
 * Checks that the fixed tables agree with one another: model ids with the comma-separated name
 * list, weapon rows with their models and ammunition, and action indices with their names. Model
 * ids are used as positions in the split list, so a name inserted or moved without its id makes
 * these tests fail.
 */
#include "shared/action_names.h"
#include "shared/game_numbers.h"
#include "shared/weapons.h"

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

static std::vector<std::string> split_model_names()
{
    std::vector<std::string> names;
    std::string name;
    for (const char* p = MODEL_NAMES; *p; p++) {
        if (*p == ',') {
            // A name is stored when its comma is reached, so the last one needs a trailing comma
            // too; without it the count would be one short of MODEL_COUNT.
            names.push_back(name);
            name.clear();
        } else {
            name += *p;
        }
    }
    return names;
}

TEST(Models, IdsNameTheModelsOfTheList)
{
    std::vector<std::string> names = split_model_names();
    // Fatal, because the ids below index the vector without a bounds check.
    ASSERT_EQ(names.size(), (size_t)MODEL_COUNT);
    struct Case { int id; const char* name; } cases[] = {
        {MODEL_SPADE_3, "SPADE_3"}, {MODEL_GRENADE_3, "GRENADE_3"}, {MODEL_SEMI, "SEMI"},
        {MODEL_PLAYERHEAD_B, "PLAYERHEAD_B"}, {MODEL_PLAYERDEAD_B, "PLAYERDEAD_B"},
        {MODEL_PLAYERHEAD_G, "PLAYERHEAD_G"}, {MODEL_PLAYERDEAD_G, "PLAYERDEAD_G"},
        {MODEL_INTEL_B, "INTEL_B"}, {MODEL_INTEL_G, "INTEL_G"}, {MODEL_CP_N, "CP_N"},
        {MODEL_TRACER, "TRACER"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(names[c.id], c.name);
}

TEST(Weapons, RowsHoldTheirGunsModelsAndAmmunition)
{
    std::vector<std::string> names = split_model_names();
    struct Case { int weapon; const char* model; int clip, reserve, whole_clip, pellets, close_range; } cases[] = {
        {WEAPON_SEMI, "SEMI", 10, 50, 1, 1, 0},
        {WEAPON_SMG, "SMG", 30, 120, 1, 1, 0},
        {WEAPON_SHOTGUN, "SHOTGUN", 6, 48, 0, 8, 25},
    };
    for (const Case& c : cases) {
        const WeaponInfo& w = weapon_table[c.weapon];
        EXPECT_EQ(names[w.view_model], c.model);
        // The model held in the world has the name of the view model with _3 added, so a row that
        // mixes two guns is caught.
        EXPECT_EQ(names[w.held_model], std::string(c.model) + "_3");
        EXPECT_EQ(w.clip_size, c.clip);
        EXPECT_EQ(w.reserve_size, c.reserve);
        EXPECT_EQ(w.reload_whole_clip, c.whole_clip);
        EXPECT_EQ(w.pellets, c.pellets);
        EXPECT_EQ(w.close_range, c.close_range);
        EXPECT_LT(w.recoil_up, 0.0f); // every gun kicks upwards
    }
}

TEST(ActionNames, InitFillsTheThirtyFourNamesInBindingOrder)
{
    init_action_names();
    std::set<std::string> seen;
    for (const char* name : ACTION_NAMES) {
        // Fatal, since building a std::string from a null pointer is undefined.
        ASSERT_NE(name, nullptr);
        seen.insert(name);
    }
    // A set drops duplicates, so the full size proves the names distinct.
    EXPECT_EQ(seen.size(), (size_t)ACTION_COUNT);
    EXPECT_STREQ(ACTION_NAMES[0], "move_forward");
    EXPECT_STREQ(ACTION_NAMES[13], "quit_game");
    EXPECT_STREQ(ACTION_NAMES[21], "weapon_1");
    // The ten weapon actions fill indices 21 to 30 without a gap, directly before the team
    // actions.
    EXPECT_STREQ(ACTION_NAMES[30], "weapon_10");
    EXPECT_STREQ(ACTION_NAMES[31], "team_1");
    EXPECT_STREQ(ACTION_NAMES[32], "team_2");
    EXPECT_STREQ(ACTION_NAMES[33], "last_weapon");
}
