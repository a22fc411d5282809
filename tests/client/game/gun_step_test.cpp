/*
 * Checks firing from the recoil formula up to whole shots: rate of fire, what a pellet meets, what
 * is reported to the server and what is drawn and heard. Some tests fire for the local player
 * through the simulation, others call run_gun_step for another client's slot, whose shots have no
 * spread and send nothing. The fixture lays targets and walls along one line in x, so distances
 * can be worked out by hand. The tracer is the measuring tool: its time field holds the distance
 * flown less a lead of 8, which tells what stopped the pellet. Players, map and object table are
 * globals, so tests that loop reset what the last pass changed.
 */
#include "client/game/client_state.h"
#include "client/game/gun_step.h"
#include "client/game/hit_detection.h"
#include "client/game/world_objects.h"
#include "shared/clock.h"
#include "shared/map_edits.h"
#include "shared/messages.h"
#include "shared/player_movement.h"
#include "client/game/player_simulation.h"
#include "tests/support/test_maps.h"

#include <cmath>
#include <string>
#include <vector>

#include "tests/client/game/local_player_fixture.h"

namespace {

constexpr int SHOOTER = 2;
// The middle of the cell row 256, so a ray along x has no sideways distance to the centre of a
// wall's face.
constexpr float LINE_Y = 256.5f;
// A height whose distances to the hit cell's face point are exact in
// binary, so the ties below are true ties.
constexpr float EYE_Z = 37.75f;
// Eight model cells at this scale make a box of side 1.
constexpr float BOX_SCALE = 0.125f;

class GunStepTest : public LocalPlayerTest {
protected:
    void SetUp() override
    {
        LocalPlayerTest::SetUp();
        box_model.size_x = box_model.size_y = box_model.size_z = 8;
        // Half of the 8 cells, which puts the pivot in the centre of the box.
        box_model.pivot_x = box_model.pivot_y = box_model.pivot_z = 4.0f;
    }

    // A player of another client, looking along +x from (x, LINE_Y, EYE_Z).
    Player& place_shooter(int slot, float x)
    {
        Player& p = add_player(slot, 0, x, LINE_Y);
        // The eye is set directly, so that the ray starts at exactly x and EYE_Z whatever
        // add_player chose.
        p.eye[0] = x;
        p.eye[2] = EYE_Z;
        return p;
    }

    // A target whose only box is a cube of side 1 whose near face is at x,
    // across the line of fire.
    Player& place_box_target(int slot, int team, float near_x)
    {
        Player& p = add_player(slot, team, near_x + 0.5f, LINE_Y);
        // Without their models the other body parts cannot stop a pellet, which leaves the torso
        // box as the one thing to hit.
        for (Sprite& s : p.sprites)
            s.model = nullptr;
        Sprite& torso = p.sprites[PLAYER_SPRITE_TORSO];
        torso.model = &box_model;
        // The sprite's position is the centre of the box, half a side behind the near face: near_x
        // 262 gives a box from 262 to 263.
        torso.position[0] = near_x + 0.5f;
        torso.position[1] = LINE_Y;
        torso.position[2] = EYE_Z;
        for (int k = 0; k < 3; k++)
            torso.axis_x[k] = torso.axis_y[k] = torso.axis_z[k] = 0.0f;
        // The axes lie along the world's axes, so the near face stands square to the line of fire.
        torso.axis_x[0] = torso.axis_y[1] = torso.axis_z[2] = BOX_SCALE;
        p.eye[0] = near_x + 0.5f;
        p.eye[2] = EYE_Z;
        p.in_range = 0; // not moved by the simulation
        return p;
    }

    // A wall across the line at x, from the sky down to the ground.
    static void build_wall(int x)
    {
        // z grows downwards, so the loop runs from the top of the wall to just above the ground
        // and covers the shooter's eye in cell 37.
        for (int z = 30; z < FIXTURE_GROUND_Z; z++)
            build_block(x, (int)LINE_Y, z, 0x00808080);
    }

    // The face point the shooter's ray meets on the wall at x.
    static float get_wall_face_x(int x)
    {
        // Builds the hit by hand and asks the game's own function for the point, so the expected
        // distances carry the same float rounding as the gun step's. Face 0 is the side towards
        // lower x, which a ray along +x enters; for the wall at 262 the point is at 261.9.
        RayHit hit = {};
        hit.hit = 1;
        hit.cell[0] = x;
        hit.cell[1] = (int)LINE_Y;
        hit.cell[2] = (int)EYE_Z;
        hit.face = 0;
        float point[3];
        get_face_point(hit, point);
        return point[0];
    }

    Kv6Model box_model;
};

} // namespace

// The faces go in pairs along x, y and z, the lower side first. The point is the centre of the
// face moved 0.1 out of the cell: for cell 10 along x, 9.9 on face 0 and 11.1 on face 1, while the
// other two coordinates stay at the cell's middle.
TEST(FacePoint, TheCentreOfTheEnteredFaceMovedOutOfTheCell)
{
    const struct {
        int face;
        float x, y, z;
    } cases[] = {
        {0, 9.9f, 20.5f, 30.5f},  {1, 11.1f, 20.5f, 30.5f}, {2, 10.5f, 19.9f, 30.5f},
        {3, 10.5f, 21.1f, 30.5f}, {4, 10.5f, 20.5f, 29.9f}, {5, 10.5f, 20.5f, 31.1f},
    };
    for (const auto& c : cases) {
        RayHit hit = {};
        hit.hit = 1;
        hit.cell[0] = 10;
        hit.cell[1] = 20;
        hit.cell[2] = 30;
        hit.face = c.face;
        float point[3];
        get_face_point(hit, point);
        EXPECT_FLOAT_EQ(point[0], c.x) << "face " << c.face;
        EXPECT_FLOAT_EQ(point[1], c.y) << "face " << c.face;
        EXPECT_FLOAT_EQ(point[2], c.z) << "face " << c.face;
    }
}

// Time alone sets the side kick's sign and size; movement then scales both kicks. Walking doubles
// them and being in the air doubles them again, so walking in the air gives four times -0.05,
// which is -0.2. Sneaking cancels the doubling for walking, and crouching halves the kick on the
// ground but changes nothing in the air.
TEST(Recoil, ATriangleWaveWithTheMovementMultipliers)
{
    const WeaponInfo& semi = weapon_table[WEAPON_SEMI];
    const struct {
        const char* name;
        int time_ms;
        int walking, sneak, airborne, crouch;
        float up, side;
    } cases[] = {
        {"standing at 1300", 1300, 0, 0, 0, 0, -0.05f, -0.00205f},
        {"standing at 1800", 1800, 0, 0, 0, 0, -0.05f, 0.00085f},
        {"walking", 1300, 1, 0, 0, 0, -0.1f, -0.0041f},
        {"walking in the air", 1300, 1, 0, 1, 0, -0.2f, -0.0082f},
        {"walking crouched", 1300, 1, 0, 0, 1, -0.05f, -0.00205f},
        {"sneaking", 1300, 1, 1, 0, 0, -0.05f, -0.00205f},
        {"standing in the air", 1800, 0, 0, 1, 0, -0.1f, 0.0017f},
        {"crouched in the air", 1800, 0, 0, 1, 1, -0.1f, 0.0017f},
        {"standing crouched", 1800, 0, 0, 0, 1, -0.025f, 0.000425f},
    };
    for (const auto& c : cases) {
        Player p = {};
        // One movement key is enough to count as walking.
        p.key_left = c.walking;
        p.key_sneak = c.sneak;
        p.airborne = c.airborne;
        p.key_crouch = c.crouch;
        float up = 0.0f, side = 0.0f;
        get_recoil(p, semi, c.time_ms, &up, &side);
        EXPECT_NEAR(up, c.up, 1e-7) << c.name;
        EXPECT_NEAR(side, c.side, 1e-7) << c.name;
    }
}

TEST_F(GunStepTest, ALocalShotCostsARoundAndKicksTheViewUp)
{
    Player& p = local();
    p.key_use = 1;
    frame_time = 1.0 / 60.0;
    // Gives a game time of 1300 ms, so the kicks must match the "standing at 1300" row of the
    // recoil test.
    set_time(1.3);
    simulate_players();
    ASSERT_EQ(client_state.game_time_ms, 1300);
    EXPECT_EQ(p.clip, 9);
    // The view starts level, so after a turn of -0.05 radians the z of the forward vector is the
    // sine of that angle; negative z is up.
    EXPECT_NEAR(p.forward[2], std::sin(-0.05f), 1e-4) << "the pitch kick";
    EXPECT_NEAR(p.forward[1], std::sin(-0.00205f), 1e-4) << "the side kick";
    const std::vector<PlayedSound> heard = sounds();
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard[0].path, "wav/semishoot.wav");
    EXPECT_FALSE(heard[0].positioned);
    EXPECT_EQ(object_count, 1) << "a tracer";
    EXPECT_EQ(world_objects[0].kind, OBJECT_TRACER);
    EXPECT_DOUBLE_EQ(world_objects[0].time, 128.0 - 8.0) << "a miss flies 128, less the lead along the view";
}

TEST_F(GunStepTest, TheSemiRifleFiresOnceEveryHalfSecondAtMostOncePerFrame)
{
    Player& p = local();
    p.key_use = 1;
    std::vector<double> shots;
    int clip = p.clip;
    // At sixty frames a second, 75 frames cover 1.25 seconds, which has room for three shots half
    // a second apart. A change of the clip from one frame to the next marks a shot.
    for (int frame = 0; frame < 75; frame++) {
        simulate();
        if (p.clip != clip)
            shots.push_back(game_time);
        clip = p.clip;
    }
    ASSERT_EQ(shots.size(), 3u);
    for (size_t i = 1; i < shots.size(); i++) {
        EXPECT_GT(shots[i] - shots[i - 1], 0.5);
        // A shot can fall only on a frame, so the wait may run over by up to one frame; the last
        // term allows for rounding.
        EXPECT_LT(shots[i] - shots[i - 1], 0.5 + 1.0 / 60.0 + 1e-9);
    }
    simulate(2.0);
    // Two seconds would have room for several shots, but the step fires at most one each time it
    // runs.
    EXPECT_EQ(p.clip, clip - 1) << "a long frame still fires once";
}

TEST_F(GunStepTest, AnEmptyClipDoesNotFire)
{
    Player& p = local();
    p.key_use = 1;
    p.clip = 0;
    simulate();
    EXPECT_EQ(p.clip, 0);
    EXPECT_EQ(object_count, 0);
    EXPECT_TRUE(sounds().empty());
}

// Another client's shot: no spread, so the distances are exact. The tracer's
// length says what the pellet met.
TEST_F(GunStepTest, PlayerOrWallWhicheverIsNearerAndTiesGoToThePlayer)
{
    const int wall_x = 262;
    const float face_x = get_wall_face_x(wall_x);
    // The wall's face point lies 0.25 below the eye, so it counts 0.25 more.
    const float tie_x = face_x + 0.25f;
    // The target moves by an eighth to either side of the tie. The length is the distance to
    // whatever should win: near_x - 256.5 for the player, 5.65 for the wall, and the full range of
    // 128 for a miss.
    const struct {
        const char* name;
        bool wall;
        bool target;
        float near_x;
        const char* heard;
        float length;
    } cases[] = {
        {"the player nearer", true, true, tie_x - 0.125f, "wav/hitplayer.wav", tie_x - 0.125f - 256.5f},
        {"a tie", true, true, tie_x, "wav/hitplayer.wav", tie_x - 256.5f},
        {"the wall nearer", true, true, tie_x + 0.125f, "wav/hitground.wav", face_x - 256.5f + 0.25f},
        {"no wall", false, true, tie_x + 0.125f, "wav/hitplayer.wav", tie_x + 0.125f - 256.5f},
        {"no player", true, false, 0.0f, "wav/hitground.wav", face_x - 256.5f + 0.25f},
        {"nothing", false, false, 0.0f, nullptr, 128.0f},
    };
    for (const auto& c : cases) {
        // A fresh map for each case, since the wall of an earlier case would otherwise still
        // stand.
        load_test_map(make_slab_map(FIXTURE_GROUND_Z, FIXTURE_GROUND_Z + 1, FIXTURE_GROUND_COLOR));
        if (c.wall)
            build_wall(wall_x);
        // Takes away the target of the case before; it comes back only if this case wants one.
        players[3].connected = 0;
        if (c.target)
            place_box_target(3, 1, c.near_x);
        place_shooter(SHOOTER, 256.5f);
        players[SHOOTER].key_use = 1;
        // The last case's shot set the next use time, which would hold this one back.
        players[SHOOTER].next_use_time = 0.0;
        // Emptied so that this shot's tracer lands in slot 0, where the length is read.
        object_count = 0;
        ViewTurn turn = {0.0f, 0.0f};
        run_gun_step(SHOOTER, &turn);
        std::vector<std::string> heard = sound_paths();
        ASSERT_GE(heard.size(), 1u) << c.name;
        EXPECT_EQ(heard[0], "wav/semishoot.wav") << c.name;
        if (c.heard) {
            ASSERT_EQ(heard.size(), 2u) << c.name;
            EXPECT_EQ(heard[1], c.heard) << c.name;
        } else {
            EXPECT_EQ(heard.size(), 1u) << c.name;
        }
        ASSERT_EQ(object_count, 1) << c.name;
        EXPECT_FLOAT_EQ((float)world_objects[0].time, c.length - 8.0f) << c.name;
        EXPECT_EQ(turn.pitch_change, 0.0f) << "no recoil for another client's shot";
        EXPECT_TRUE(sent().empty()) << "only the local player reports";
    }
}

TEST_F(GunStepTest, TheLowerSlotTakesTheHitAndTheLocalPlayerIsNeverHit)
{
    place_shooter(SHOOTER, 256.5f);
    players[SHOOTER].key_use = 1;
    place_box_target(6, 1, 262.0f);
    place_box_target(5, 1, 266.0f); // farther, but tested first
    ViewTurn turn = {0.0f, 0.0f};
    run_gun_step(SHOOTER, &turn);
    // The slot order decides, not the distance: the tracer ends at slot 5's box, 266 - 256.5 - 8 =
    // 1.5, although slot 6 stands 4 units nearer.
    EXPECT_FLOAT_EQ((float)world_objects[0].time, 266.0f - 256.5f - 8.0f);

    // Clears the line of fire, so that the local player is the one body left in it.
    players[5].connected = players[6].connected = 0;
    // The local player in the line of fire, with his body boxes in place.
    Player& me = local();
    me.eye[0] = 262.0f;
    me.eye[2] = EYE_Z;
    place_body_boxes(&me, &body_models);
    // Marks him as near and visible, so that those flags cannot be the reason why the pellet
    // passes him.
    me.near_center = me.on_screen = 1;
    players[SHOOTER].next_use_time = 0.0;
    object_count = 0;
    run_gun_step(SHOOTER, &turn);
    EXPECT_FLOAT_EQ((float)world_objects[0].time, 128.0f - 8.0f) << "the local player is hit by the server only";
}

TEST_F(GunStepTest, ALocalHitIsReportedForEnemyAndTeamMateAlike)
{
    for (int team : {1, 0}) {
        // Spawned anew in each pass, because the last shot's kick has turned the view.
        spawn_player(LOCAL_SLOT, 256.5f, 256.5f);
        Player& target = add_player(4, team, 261.5f, 256.5f);
        // Keeps the simulation from moving the target out of the line before the shot.
        target.in_range = 0;
        Player& p = local();
        p.key_use = 1;
        p.next_use_time = 0.0;
        client_state.scoped = 1;
        simulate();
        const std::vector<Packet> got = sent();
        ASSERT_EQ(got.size(), 1u) << "team " << team;
        // The packet names the slot hit and the body part, not the team; it is the same for friend
        // and enemy.
        EXPECT_EQ(got[0], (Packet{MSG_HIT, 4, HIT_HEAD})) << "team " << team;
        const std::vector<std::string> heard = sound_paths();
        EXPECT_EQ(heard, (std::vector<std::string>{"wav/semishoot.wav", "wav/hitplayer.wav", "wav/whack.wav"}));
    }
}

TEST_F(GunStepTest, AShotgunSendsAHitForEveryPelletAndATracerWhileThereIsRoom)
{
    for (int full : {0, 1}) {
        Player& target = place_box_target(4, 1, 258.0f);
        // A box two units wide: every pellet of the spread meets it.
        box_model.size_x = box_model.size_y = box_model.size_z = 16;
        // The sprite holds a pointer to this model, so the larger size counts although the target
        // is already placed. 16 cells at 0.125 make 2 units, and 8 is their middle.
        box_model.pivot_x = box_model.pivot_y = box_model.pivot_z = 8.0f;
        // Half of the larger side behind the near face, which stays at 258.
        target.sprites[PLAYER_SPRITE_TORSO].position[0] = 259.0f;
        // The local player's eye is not at EYE_Z, so the box is moved to his height.
        target.sprites[PLAYER_SPRITE_TORSO].position[2] = local().eye[2];
        Player& p = local();
        p.weapon = WEAPON_SHOTGUN;
        p.clip = 6;
        p.key_use = 1;
        p.next_use_time = 0.0;
        object_count = full ? WORLD_OBJECT_SLOTS : 0;
        simulate();
        const std::vector<Packet> got = sent();
        // One packet for each of the 8 pellets, while the clip below loses a single round. A full
        // object table costs the tracers but not the hits.
        ASSERT_EQ(got.size(), 8u) << (full ? "full" : "room");
        for (const Packet& hit : got)
            EXPECT_EQ(hit, (Packet{MSG_HIT, 4, HIT_TORSO}));
        EXPECT_EQ(object_count, full ? WORLD_OBJECT_SLOTS : 8);
        EXPECT_EQ(p.clip, 5);
    }
}

TEST_F(GunStepTest, OnlyTheThirdHitOnABlockDestroysIt)
{
    build_wall(259);
    Player& p = local();
    p.key_use = 1;
    const int blocks = p.blocks;
    for (int shot = 1; shot <= 3; shot++) {
        // Level again after the last shot's kick.
        set_player_orientation(&p, (const float[3]){1.0f, 0.0f, 0.0f});
        // Lifts the wait after the last shot, so that each pass fires.
        p.next_use_time = 0.0;
        simulate();
        const std::vector<Packet> got = sent();
        // The first two hits are counted on the client without a message; the third sends the
        // block's removal.
        if (shot < 3) {
            EXPECT_TRUE(got.empty()) << "shot " << shot;
            continue;
        }
        ASSERT_EQ(got.size(), 1u);
        // The cell is the wall's x, the player's row 256 and the height 37 at which a level shot
        // meets the wall.
        BlockAction expected = {MSG_BLOCK_ACTION, LOCAL_SLOT, BLOCK_DESTROY, 0, 259, 256, 37};
        EXPECT_EQ(got[0], bytes_of(expected));
    }
    EXPECT_EQ(p.blocks, blocks) << "gunfire gives no block back";
}
