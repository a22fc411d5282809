/*
 * Runs a player through a course of known geometry and checks the positions, speeds and results
 * that come back. Each Movement test gets a settled player from place(), changes his keys, speed
 * or position, and advances with step(), which moves the clock and then player 0. Slot 0 and the
 * global clock are shared between those tests, so place() and SetUp() rebuild them. The z axis
 * points down: the feet are 2.25 below a standing player's position, and rising makes z smaller.
 * The orientation and position tests at the end need neither the course nor the clock.
 */
#include "shared/clock.h"
#include "shared/player_movement.h"
#include "tests/support/movement_course.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

constexpr double DT = 1.0 / 60.0;
constexpr float FDT = (float)DT;

class Movement : public ::testing::Test {
protected:
    static void SetUpTestSuite() { load_movement_course(); }

    // The clock starts at 100 rather than 0, so a step_up_time of 0.0 lies long in the past and no
    // step-up is still in progress.
    void SetUp() override
    {
        game_time = 100.0;
        frame_time = DT;
    }

    // The clock moves before the player does, so a time stored during the move equals game_time
    // once step() returns.
    int step()
    {
        game_time += frame_time;
        return move_player(0);
    }

    // A standing player facing +x, settled on the ground below (x, y, z).
    Player* place(float x, float y, float z, int crouch = 0)
    {
        Player* p = &players[0];
        init_player_slot(p, TOOL_WEAPON, WEAPON_SEMI, 0, 0, 0, DEFAULT_BLOCK_COLOR, "mover");
        const float forward[3] = {1.0f, 0.0f, 0.0f};
        set_player_orientation(p, forward);
        const float position[3] = {x, y, z};
        set_player_position(p, position);
        // Set after init_player_slot, which clears the crouch key.
        p->key_crouch = crouch;
        // Marked airborne so that he falls. From z 37.6 the feet start at 39.85, 0.15 above ground
        // at z 40, and 40 steps (two thirds of a second) are enough to land.
        p->airborne = 1;
        p->step_up_time = 0.0;
        for (int i = 0; i < 40; i++)
            step();
        // An EXPECT, because the fatal ASSERT macros cannot be used in a function that returns a
        // value.
        EXPECT_EQ(p->airborne, 0);
        return p;
    }
};

TEST_F(Movement, StandingStillStaysAtRest)
{
    Player* p = place(30.5f, 30.5f, 37.6f);
    float z = p->position[2];
    for (int i = 0; i < 100; i++) {
        ASSERT_EQ(step(), 0) << i;
        EXPECT_EQ(p->velocity[0], 0.0f);
        EXPECT_EQ(p->velocity[1], 0.0f);
        EXPECT_EQ(p->velocity[2], 0.0f);
        EXPECT_EQ(p->airborne, 0);
    }
    EXPECT_EQ(p->position[2], z);
    // The feet rest just above the ground plane at z 40 and never reach it.
    EXPECT_GT(p->position[2] + 2.25f, 39.99f);
    EXPECT_LT(p->position[2] + 2.25f, 40.0f);
}

// The feet start 0.1 above the ground and the landing speed v is what
// gravity leaves in the step.
TEST_F(Movement, LandingSpeedsGiveDamage)
{
    // Results are -1 for the mild landing at 0.3, 0 at 0.59, and then damage that grows steeply
    // with speed.
    struct Case {
        float v;
        int result;
    } cases[] = {{0.3f, -1}, {0.59f, 0}, {0.7f, 58}, {1.0f, 722}};
    for (const Case& c : cases) {
        Player* p = place(30.5f, 30.5f, 37.6f);
        const float position[3] = {30.5f, 30.5f, 40.0f - 2.25f - 0.1f};
        set_player_position(p, position);
        p->airborne = 1;
        p->velocity[0] = 0.1f;
        // Inverts the air step v = (v0 + dt) / (1 + dt), so the player lands at exactly v. For v =
        // 0.3 the start is 0.2883, and (0.2883 + 0.0167) / 1.0167 gives 0.3 again.
        p->velocity[2] = c.v * (FDT + 1.0f) - FDT;
        EXPECT_EQ(step(), c.result) << c.v;
        EXPECT_EQ(p->velocity[2], 0.0f);
        EXPECT_EQ(p->airborne, 0);
        // Air drag divides the sideways speed by 1 + dt, and a landing faster than 0.24 then
        // halves it. All four cases are above that, so about 0.0492 remains.
        EXPECT_FLOAT_EQ(p->velocity[0], 0.1f / (1.0f + FDT) * (c.v > 0.24f ? 0.5f : 1.0f)) << c.v;
    }
}

// A long fall from the sky over the water: the speed tends to 1 without
// passing it, and the player sinks into the bottom layer until his feet
// reach z 64.
TEST_F(Movement, FallEndsInTheWaterLayer)
{
    Player* p = place(30.5f, 30.5f, 37.6f);
    const float position[3] = {COURSE_WATER_X, COURSE_WATER_Y, -60.0f};
    set_player_position(p, position);
    p->airborne = 1;
    float fastest = 0.0f;
    int result = 0;
    // Stops at the first non-zero result, which is the landing; 1000 steps bound the fall if none
    // comes.
    for (int i = 0; i < 1000 && result == 0; i++) {
        result = step();
        if (p->airborne)
            fastest = std::max(fastest, p->velocity[2]);
        // Speed 1 is the fixed point of (v + dt) / (1 + dt), so a fall from below it can approach
        // it but not exceed it.
        ASSERT_LE(p->velocity[2], 1.0f);
    }
    EXPECT_GT(fastest, 0.99f);
    EXPECT_GT(result, 650);
    EXPECT_GT(p->position[2], 61.0f);
    EXPECT_EQ(p->wading, 1);
    for (int i = 0; i < 60; i++)
        EXPECT_EQ(step(), 0);
    EXPECT_GT(p->position[2] + 2.25f, 63.99f);
    EXPECT_LT(p->position[2] + 2.25f, 64.0f);
    EXPECT_EQ(p->wading, 1);

    p->velocity[0] = 0.2f;
    float vx = p->velocity[0];
    step();
    // Wading uses a drag factor of 6 where dry ground uses 4: 0.2 / 1.1 leaves about 0.1818. No
    // movement key is held, so nothing adds speed.
    EXPECT_FLOAT_EQ(p->velocity[0], vx / (1.0f + 6.0f * FDT));
}

TEST_F(Movement, GroundSpeedTendsToAQuarter)
{
    // With unit acceleration and a drag factor of 4 the speed settles at 1/4. On the diagonal each
    // axis gets 0.7071 of that, so the total is still 0.25. Facing +x, right is +y.
    struct Case {
        int forward, right;
        float y, speed;
    } cases[] = {{1, 0, 30.5f, 0.25f}, {1, 1, 250.5f, 0.25f * 0.70710677f}};
    for (const Case& c : cases) {
        Player* p = place(20.5f, c.y, 37.6f);
        p->key_forward = c.forward;
        p->key_right = c.right;
        for (int i = 0; i < 600; i++)
            step();
        EXPECT_NEAR(p->velocity[0], c.speed, 1e-3f);
        EXPECT_NEAR(p->velocity[1], c.right ? c.speed : 0.0f, 1e-3f);
        EXPECT_EQ(p->airborne, 0);
    }
}

// The player runs at a wall one or two voxels high just ahead in +x.
TEST_F(Movement, WallsAndStepUps)
{
    // A positive forward_z looks down. Only the upright, level player climbs a single voxel; the
    // map side at x 512 stops him like a wall.
    struct Case {
        const char* name;
        float x, y;
        int crouch;
        float forward_z;
        bool climbs;
    } cases[] = {
        {"one high", COURSE_LOW_WALL_X - 0.5f, COURSE_LOW_WALL_Y, 0, 0.0f, true},
        {"one high crouched", COURSE_LOW_WALL_X - 0.5f, COURSE_LOW_WALL_Y, 1, 0.0f, false},
        {"one high looking down", COURSE_LOW_WALL_X - 0.5f, COURSE_LOW_WALL_Y, 0, 0.5f, false},
        {"two high", COURSE_HIGH_WALL_X - 0.5f, COURSE_HIGH_WALL_Y, 0, 0.0f, false},
        {"map side", 511.5f, 30.5f, 0, 0.0f, false},
    };
    for (const Case& c : cases) {
        // The crouched start is 0.9 lower because crouched feet are 1.35 below the position, not
        // 2.25. Both starts put the feet at 39.85.
        Player* p = place(c.x, c.y, c.crouch ? 38.5f : 37.6f, c.crouch);
        // Keeps the vector at unit length: a forward_z of 0.5 gives x 0.866.
        const float forward[3] = {std::sqrt(1.0f - c.forward_z * c.forward_z), 0.0f, c.forward_z};
        set_player_orientation(p, forward);
        float x = p->position[0], z = p->position[2];
        p->velocity[0] = 0.2f;
        p->velocity[1] = 0.1f;
        float drag = 1.0f + 4.0f * FDT;
        EXPECT_EQ(step(), 0) << c.name;
        if (c.climbs) {
            EXPECT_GT(p->position[0], x) << c.name;
            EXPECT_NEAR(p->position[2], z - 1.0f, 1e-5f) << c.name;
            // Ground drag first, then a step-up halves both horizontal speeds: 0.2 / 1.0667 * 0.5
            // = 0.09375.
            EXPECT_FLOAT_EQ(p->velocity[0], 0.2f / drag * 0.5f) << c.name;
            EXPECT_FLOAT_EQ(p->velocity[1], 0.1f / drag * 0.5f) << c.name;
            EXPECT_EQ(p->step_up_time, game_time) << c.name;
            // The body jumps up a whole voxel at once while the eye stays at its old height, one
            // unit below the new position, and catches up afterwards.
            EXPECT_FLOAT_EQ(p->eye[2], p->position[2] + 1.0f) << c.name;
            // The eye rises to the position within 0.25 s.
            for (int i = 0; i < 16; i++)
                step();
            // Sixteen steps last 0.267 s, just past the quarter second.
            EXPECT_FLOAT_EQ(p->eye[2], p->position[2]) << c.name;
        } else {
            // Exact equality, since a blocked axis must not move at all and loses its speed.
            EXPECT_EQ(p->position[0], x) << c.name;
            EXPECT_EQ(p->velocity[0], 0.0f) << c.name;
            EXPECT_EQ(p->position[2], z) << c.name;
            EXPECT_EQ(p->step_up_time, 0.0) << c.name;
        }
    }
}

TEST_F(Movement, WalkingUpStairs)
{
    Player* p = place(COURSE_STAIRS_X, COURSE_STAIRS_Y, 37.6f);
    p->key_forward = 1;
    // The step limit ends the loop for a player who gets stuck, and the check on x then fails.
    for (int i = 0; i < 1000 && p->position[0] < 97.0f; i++)
        step();
    // On the top step, the feet close above z 30.
    EXPECT_GE(p->position[0], 97.0f);
    EXPECT_NEAR(p->position[2] + 2.25f, 30.0f, 0.05f);
}

TEST_F(Movement, JumpUnderACeilingStopsTheRise)
{
    Player* p = place(COURSE_CEILING_X, COURSE_CEILING_Y, 37.6f);
    float z = p->position[2];
    p->key_jump = 1;
    EXPECT_EQ(step(), 0);
    EXPECT_EQ(p->key_jump, 0);
    EXPECT_LT(p->position[2], z);
    int stopped = 0;
    for (int i = 0; i < 60 && !stopped; i++) {
        EXPECT_EQ(step(), 0);
        // A free arc would pass from negative to positive speed, so a speed of exactly zero marks
        // the head meeting the ceiling.
        stopped = p->velocity[2] == 0.0f;
    }
    ASSERT_TRUE(stopped);
    // Hitting a ceiling is not a landing: he stays airborne and falls from there. The head is 0.45
    // above the position and must not pass z 36.
    EXPECT_EQ(p->airborne, 1);
    EXPECT_GE(p->position[2] - 0.45f, 36.0f);
}

TEST_F(Movement, JumpIsAppliedInTheAirToo)
{
    Player* p = place(30.5f, 30.5f, 37.6f);
    const float position[3] = {30.5f, 30.5f, 20.0f};
    set_player_position(p, position);
    p->airborne = 1;
    // Falling at 0.5 with the ground far below; the jump must still turn the speed upwards.
    p->velocity[2] = 0.5f;
    p->key_jump = 1;
    step();
    EXPECT_LT(p->velocity[2], 0.0f);
}

TEST_F(Movement, StandingUp)
{
    // Crouched: the body reaches from z - 0.45 to z + 1.35; standing needs
    // room up to z - 1.35, or in the air room down to z + 2.25.
    struct Case {
        const char* name;
        float x, y;
        float air_z;  // 0: crouched on the ground
        int result;
        // Standing on the ground lifts the position by 2.25 - 1.35 = 0.9, so the feet stay where
        // they are. In free air the legs extend downwards instead and the position stays.
        float rise;
    } cases[] = {
        {"open sky", 30.5f, 30.5f, 0.0f, 1, 0.9f},
        {"low ceiling", COURSE_LOW_CEILING_X, COURSE_LOW_CEILING_Y, 0.0f, 0, 0.0f},
        {"in the air", 30.5f, 30.5f, 30.0f, 1, 0.0f},
        {"in the air, legs would reach the ground", 30.5f, 30.5f, 38.5f, 1, 0.9f},
        {"in the air under a low ceiling", COURSE_LOW_CEILING_X, COURSE_LOW_CEILING_Y, 38.5f, 0, 0.0f},
    };
    for (const Case& c : cases) {
        Player* p = place(c.x, c.y, 38.5f, 1);
        if (c.air_z != 0.0f) {
            // No step follows, so the check happens at exactly this height. At 30 the legs reach
            // 32.25, which is free; at 38.5 they would reach 40.75, below the ground at 40, so the
            // body has to rise.
            p->position[2] = c.air_z;
            p->airborne = 1;
        }
        float z = p->position[2];
        EXPECT_EQ(try_stand_up(p), c.result) << c.name;
        EXPECT_NEAR(z - p->position[2], c.rise, 1e-5f) << c.name;
    }
}

TEST(PlayerOrientation, StrafeAndHeightFollowForward)
{
    Player p = {};
    const float forward[3] = {0.6f, 0.8f, 0.0f};
    ASSERT_EQ(set_player_orientation(&p, forward), 0);
    // Strafe is the horizontal part of forward turned to the right, (-y, x), at unit length;
    // height is forward cross strafe.
    EXPECT_FLOAT_EQ(p.strafe[0], -0.8f);
    EXPECT_FLOAT_EQ(p.strafe[1], 0.6f);
    EXPECT_FLOAT_EQ(p.height[2], 1.0f);

    // Looking half down: height still points down and away from the view.
    const float down[3] = {0.6f, 0.0f, 0.8f};
    ASSERT_EQ(set_player_orientation(&p, down), 0);
    EXPECT_FLOAT_EQ(p.strafe[0], 0.0f);
    EXPECT_FLOAT_EQ(p.strafe[1], 1.0f);
    EXPECT_FLOAT_EQ(p.height[0], -0.8f);
    EXPECT_FLOAT_EQ(p.height[2], 0.6f);
}

TEST(PlayerOrientation, UnusableVectorsKeepTheOrientation)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Vertical vectors have no horizontal part to take strafe from, and squaring 3e20 overflows a
    // float to infinity.
    const float vectors[][3] = {{0, 0, 0}, {0, 0, 1}, {0, 0, -1}, {nan, 1, 0}, {1, 0, inf}, {3e20f, 3e20f, 0}};
    for (const auto& v : vectors) {
        Player p = {};
        const float forward[3] = {0.0f, 1.0f, 0.0f};
        set_player_orientation(&p, forward);
        Player before = p;
        EXPECT_EQ(set_player_orientation(&p, v), -1) << v[0] << "," << v[1] << "," << v[2];
        // Comparing the whole struct also catches a partial write made before the vector was
        // refused.
        EXPECT_EQ(memcmp(&p, &before, sizeof p), 0);
    }
}

TEST(PlayerPosition, ReportedPositionsAreChecked)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float p[3];
        int valid;
    } cases[] = {
        {{0, 0, 0}, 1},          {{511.9f, 511.9f, 62}, 1}, {{10, 10, -64}, 1}, {{10, 10, 128}, 1},
        {{-0.1f, 10, 0}, 0},     {{10, 512, 0}, 0},         {{10, 10, -64.5f}, 0}, {{10, 10, 128.5f}, 0},
        {{nan, 10, 0}, 0},       {{10, 10, nan}, 0},        {{inf, 10, 0}, 0},  {{10, 10, -inf}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(is_player_position_valid(c.p), c.valid) << c.p[0] << "," << c.p[1] << "," << c.p[2];
}
