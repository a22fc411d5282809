/*
 * Checks how a player slot is filled, restocked and spawned, and whether a point lies within a
 * player's aim cone. Slots are set up with init_player_slot, often after or before being dirtied
 * on purpose, so that a field the code forgets to write shows up. The spawn tests need the
 * movement course for the height of the ground and work on global slots, because spawn_player and
 * move_player take a slot number.
 */
#include "shared/clock.h"
#include "shared/player.h"
#include "shared/player_aim.h"
#include "shared/player_movement.h"
#include "tests/support/movement_course.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

static const int32_t* models_of(const Player& p)
{
    return p.sprite_models;
}

TEST(PlayerSlot, InitSetsUpTheSlot)
{
    Player p;
    // Filled with a non-zero pattern so that a field left unwritten does not pass for a zero one.
    memset(&p, 0x5A, sizeof p);
    // Any recognisable non-null pointer will do: setting up a slot must keep its network peer.
    p.peer = &p;
    init_player_slot(&p, TOOL_SPADE, WEAPON_SHOTGUN, 7, 0, 12, 0x123456, "abcdefghijklmnopqrst");
    // The twenty-letter name is cut to fifteen characters and a terminator.
    EXPECT_STREQ(p.name, "abcdefghijklmno");
    EXPECT_EQ(p.peer, &p);
    EXPECT_EQ(p.id, 7);
    EXPECT_EQ(p.score, 12);
    EXPECT_EQ(p.block_color, 0x123456u);
    EXPECT_EQ(p.clip, 6);
    EXPECT_EQ(p.reserve, 48);
    EXPECT_EQ(p.blocks, 50);
    EXPECT_EQ(p.grenades, 3);
    EXPECT_EQ(p.health, 100);
    EXPECT_EQ(p.alive, 1);
    EXPECT_EQ(p.connected, 1);
    // The OR is zero only if each of the fields is zero.
    EXPECT_EQ(p.key_jump | p.key_use | p.key_crouch | p.airborne | p.wading | p.admin, 0);
    EXPECT_EQ(p.step_up_time, 0.0);
    EXPECT_EQ(p.respawn_time, 0);
    // Before spawning, the slot is parked at z 128, below the water layer, which is still within
    // the range accepted for positions.
    EXPECT_EQ(p.position[2], 128.0f);
    EXPECT_EQ(p.forward[1], -1.0f);
    EXPECT_EQ(p.sprites[PLAYER_SPRITE_DEAD].axis_z[2], 0.1f);
    EXPECT_EQ(p.sprites[PLAYER_SPRITE_TORSO].axis_y[2], 0.0f);
    EXPECT_EQ(models_of(p)[PLAYER_SPRITE_TOOL], MODEL_SPADE_3);
    EXPECT_EQ(models_of(p)[PLAYER_SPRITE_TORSO], MODEL_PLAYERTORSO_B);
    EXPECT_EQ(models_of(p)[PLAYER_SPRITE_INTEL], MODEL_INTEL_G);
}

TEST(PlayerSlot, HeldModelAndTeamModels)
{
    // Team 0 gets the B body models and any other value, -1 included, the G ones; the intel model
    // is that of the opposite side. An unknown tool such as 9 shows the grenade.
    struct Case {
        int32_t tool, weapon, team;
        int32_t held, head, dead, intel;
    } cases[] = {
        {TOOL_BLOCK, WEAPON_SEMI, 0, MODEL_BLOCK_3, MODEL_PLAYERHEAD_B, MODEL_PLAYERDEAD_B, MODEL_INTEL_G},
        {TOOL_WEAPON, WEAPON_SMG, 1, MODEL_SMG_3, MODEL_PLAYERHEAD_G, MODEL_PLAYERDEAD_G, MODEL_INTEL_B},
        {TOOL_GRENADE, WEAPON_SEMI, -1, MODEL_GRENADE_3, MODEL_PLAYERHEAD_G, MODEL_PLAYERDEAD_G, MODEL_INTEL_B},
        {9, WEAPON_SEMI, 0, MODEL_GRENADE_3, MODEL_PLAYERHEAD_B, MODEL_PLAYERDEAD_B, MODEL_INTEL_G},
        // An unknown weapon holds nothing and has no rounds.
        {TOOL_WEAPON, 7, 0, -1, MODEL_PLAYERHEAD_B, MODEL_PLAYERDEAD_B, MODEL_INTEL_G},
    };
    for (const Case& c : cases) {
        Player p = {};
        init_player_slot(&p, c.tool, c.weapon, 0, c.team, 0, 0, "x");
        EXPECT_EQ(p.team, c.team);
        EXPECT_EQ(models_of(p)[PLAYER_SPRITE_TOOL], c.held) << c.tool << " " << c.weapon;
        EXPECT_EQ(models_of(p)[PLAYER_SPRITE_HEAD], c.head) << c.team;
        EXPECT_EQ(models_of(p)[PLAYER_SPRITE_DEAD], c.dead) << c.team;
        EXPECT_EQ(models_of(p)[PLAYER_SPRITE_INTEL], c.intel) << c.team;
    }
    Player p = {};
    init_player_slot(&p, TOOL_WEAPON, 7, 0, 0, 0, 0, "x");
    EXPECT_EQ(p.clip, 0);
    EXPECT_EQ(p.reserve, 0);
}

TEST(PlayerSlot, RestockFillsFromTheWeaponRow)
{
    Player p = {};
    init_player_slot(&p, TOOL_WEAPON, WEAPON_SMG, 0, 1, 0, 0, "x");
    // Emptied first, so the amounts checked below must come from the restock and not from the
    // slot's setup.
    p.clip = p.reserve = p.blocks = p.grenades = 0;
    p.health = 5;
    restock_player(&p);
    EXPECT_EQ(p.clip, 30);
    EXPECT_EQ(p.reserve, 120);
    EXPECT_EQ(p.blocks, 50);
    EXPECT_EQ(p.grenades, 3);
    EXPECT_EQ(p.health, 100);
}

class Spawn : public ::testing::Test {
protected:
    static void SetUpTestSuite() { load_movement_course(); }
};

TEST_F(Spawn, PlacesThePlayerAboveTheColumnAndFacesByTeam)
{
    struct Case {
        int32_t team;
        float forward_x, strafe_y;
    } cases[] = {{0, 1.0f, 1.0f}, {1, -1.0f, -1.0f}, {-1, -1.0f, -1.0f}};
    for (const Case& c : cases) {
        Player* p = &players[4];
        init_player_slot(p, TOOL_SPADE, WEAPON_SEMI, 4, c.team, 0, 0x010203, "x");
        // Leftovers of a previous life, among them a crouched torso model that is wrong for team 1
        // as well; the spawn has to replace them all.
        p->key_crouch = 1;
        p->sprite_models[PLAYER_SPRITE_TORSO] = MODEL_PLAYERTORSOC_B;
        p->velocity[2] = 0.5f;
        p->wading = 1;
        ASSERT_EQ(spawn_player(4, COURSE_PLATEAU_X, COURSE_PLATEAU_Y), 0);
        // The plateau's surface is at z 30. Standing feet are 2.25 below the position and the
        // spawn leaves a gap of 0.15: 30 - 2.25 - 0.15 = 27.6.
        EXPECT_FLOAT_EQ(p->position[2], 27.6f);
        EXPECT_EQ(memcmp(p->eye, p->position, sizeof p->eye), 0);
        // Team 0 faces +x and the others -x; strafe turns round with the view, so right stays
        // right.
        EXPECT_EQ(p->forward[0], c.forward_x) << c.team;
        EXPECT_EQ(p->strafe[1], c.strafe_y) << c.team;
        EXPECT_EQ(p->height[2], 1.0f);
        EXPECT_EQ(p->sprite_models[PLAYER_SPRITE_TORSO], c.team == 0 ? MODEL_PLAYERTORSO_B : MODEL_PLAYERTORSO_G);
        EXPECT_EQ(p->sprite_models[PLAYER_SPRITE_TOOL], MODEL_SEMI_3);
        EXPECT_EQ(p->tool, TOOL_WEAPON);
        EXPECT_EQ(p->block_color, DEFAULT_BLOCK_COLOR);
        EXPECT_EQ(p->key_crouch | p->airborne | p->wading, 0);
        EXPECT_EQ(p->velocity[2], 0.0f);
    }

    // The next steps let him fall the 0.15 onto the surface.
    game_time = 10.0;
    frame_time = 1.0 / 60.0;
    for (int i = 0; i < 30; i++)
        move_player(4);
    EXPECT_EQ(players[4].airborne, 0);
    EXPECT_GT(players[4].position[2] + 2.25f, 29.99f);
    EXPECT_LT(players[4].position[2] + 2.25f, 30.0f);
}

TEST_F(Spawn, RefusesPointsOutsideTheMap)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The upper edge 512 is already outside, on either axis.
    const float points[][2] = {{-0.5f, 10}, {10, 512}, {512, 10}, {nan, 10}, {10, -INFINITY}};
    for (const auto& pt : points) {
        Player* p = &players[5];
        init_player_slot(p, TOOL_SPADE, WEAPON_SEMI, 5, 0, 0, 0, "x");
        Player before = *p;
        EXPECT_EQ(spawn_player(5, pt[0], pt[1]), -1) << pt[0] << "," << pt[1];
        // The whole slot must be unchanged, so the point has to be checked before anything is
        // written.
        EXPECT_EQ(memcmp(p, &before, sizeof before), 0);
    }
}

TEST(PlayerAim, ConeAroundTheLineOfSight)
{
    Player* p = &players[2];
    init_player_slot(p, TOOL_WEAPON, WEAPON_SEMI, 2, 0, 0, 0, "x");
    const float eye[3] = {100.0f, 100.0f, 30.0f};
    set_player_position(p, eye);
    // Position and eye are put at the same point, so the result does not depend on which of them
    // the cone starts from.
    memcpy(p->eye, eye, sizeof eye);
    const float forward[3] = {1.0f, 0.0f, 0.0f};
    set_player_orientation(p, forward);
    struct Case {
        float dx, dy, dz;
        int in_cone;
    } cases[] = {
        {10, 0, 0, 1}, {10, 1.9f, 0, 1}, {10, 2.1f, 0, 0}, {10, 0, -1.9f, 1}, {10, 0, 2.1f, 0}, {-10, 0, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(test_aim_cone(2, eye[0] + c.dx, eye[1] + c.dy, eye[2] + c.dz, 2.0f), c.in_cone)
            << c.dx << "," << c.dy << "," << c.dz;
}
