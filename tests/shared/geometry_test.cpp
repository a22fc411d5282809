/*
 * Checks the vector helpers against small cases worked out by hand: distance, signed angle, aim
 * test, per-axis distance and rotation. Most tests walk a table of inputs and expected results.
 * The rotation takes its angle from the global frame_time, so that test saves the value and puts
 * it back.
 */
#include "shared/clock.h"
#include "shared/geometry.h"

#include <cmath>
#include <gtest/gtest.h>

static const float PI = 3.14159265f;

TEST(Geometry, DistanceIsEuclidean)
{
    // The differences are 3, 4 and 12, and 9 + 16 + 144 = 169 is the square of 13.
    EXPECT_FLOAT_EQ(get_distance(1, 2, 3, 4, 6, 15), 13.0f);
}

TEST(Geometry, AngleBetweenIsSignedAndNotWrapped)
{
    struct Case { float x1, y1, x2, y2, angle; } cases[] = {
        {1, 0, 0, 1, PI / 2},
        {0, 1, 1, 0, -PI / 2},
        {-1, -0.001f, -1, 0.001f, 2 * PI - 0.002f}, // across the -x axis: almost a full turn
    };
    // The result is the second direction's angle minus the first's, left outside -PI to PI when it
    // falls there, so callers must wrap it themselves if they need the shorter turn.
    for (const Case& c : cases)
        EXPECT_NEAR(get_angle_between(c.x1, c.y1, c.x2, c.y2), c.angle, 1e-5f);
}

TEST(Geometry, AimConeIsASquareTubeInFrontOfTheEye)
{
    const float eye[3] = {0, 0, 0};
    const float forward[3] = {1, 0, 0};
    const float strafe[3] = {0, 1, 0};
    const float height[3] = {0, 0, 1};
    struct Case { float x, y, z; int inside; } cases[] = {
        {10, 0, 0, 1},
        {10, 1.9f, 0, 1},
        {10, 2.1f, 0, 0},
        {10, -1.9f, 1.9f, 1}, // a corner of the square, outside a round cone
        {10, 0, -2.1f, 0},
        {-10, 0, 0, 0},       // behind
        {0, 0, 0, 0},         // the eye itself: 0/0
        {0, 1, 0, 0},         // beside the eye: infinite quotient
        {NAN, 0, 0, 0},
    };
    // The two sideways offsets are tested separately: 1.9 and 1.9 pass a limit of 2, although
    // together they are about 2.7 from the axis. Quotients that are infinite or not a number must
    // count as outside.
    for (const Case& c : cases)
        EXPECT_EQ(test_aim_cone(eye, forward, strafe, height, c.x, c.y, c.z, 2.0f), c.inside)
            << c.x << " " << c.y << " " << c.z;

    // A player of the second team as spawned: facing -x, strafe -y.
    const float eye1[3] = {256, 256, 30};
    const float forward1[3] = {-1, 0, 0};
    const float strafe1[3] = {0, -1, 0};
    // Relative to the eye this point is 10 ahead, 1.9 against the strafe direction and 1 along the
    // height axis, so it is inside. The next one is 10 behind.
    EXPECT_EQ(test_aim_cone(eye1, forward1, strafe1, height, 246, 257.9f, 31, 2.0f), 1);
    EXPECT_EQ(test_aim_cone(eye1, forward1, strafe1, height, 266, 256, 30, 2.0f), 0);
}

TEST(Geometry, ExceedsAxisDistanceIsStrict)
{
    const float a[3] = {1, 1, 1};
    struct Case { float b[3]; int exceeds; } cases[] = {
        {{1.5f, 0.5f, 1.5f}, 0}, // exactly r on every axis
        {{1, 1, 1.5001f}, 1},
        {{0.4f, 1, 1}, 1},
    };
    // One axis beyond the limit is enough, and a difference of exactly 0.5 does not count.
    for (const Case& c : cases)
        EXPECT_EQ(exceeds_axis_distance(a, c.b, 0.5f), c.exceeds);
}

TEST(Geometry, SpinTurnsByFrameTimeAboutTheAxis)
{
    double saved = frame_time;
    // The angle is one radian per second of frame time, so PI / 2 seconds make a quarter turn.
    struct Case { float time; float axis[3]; float in[3]; float out[3]; } cases[] = {
        {0.0f, {0, 0, 1}, {1, 2, 3}, {1, 2, 3}},
        {1.0f, {0, 0, 0}, {1, 2, 3}, {1, 2, 3}},          // no axis: no turn
        {PI / 2, {0, 0, 5}, {1, 0, 0}, {0, 1, 0}},        // right-handed, axis length ignored
        {PI / 2, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {PI, {0, 1, 0}, {1, 0, 1}, {-1, 0, -1}},
    };
    for (const Case& c : cases) {
        frame_time = c.time;
        // The vector is turned in place, so a copy is passed.
        float v[3] = {c.in[0], c.in[1], c.in[2]};
        spin_by_frame_time(c.axis, v);
        for (int i = 0; i < 3; i++)
            EXPECT_NEAR(v[i], c.out[i], 1e-6f) << "time " << c.time << " component " << i;
    }
    frame_time = saved;
}
