#include "engine/render/rotate_axes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Axes {
    float a[3], b[3], c[3];
};

// The view axes a player starts with: strafe, height (down), forward.
Axes level_view()
{
    return {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}};
}

void expect_vec(const float* v, float x, float y, float z)
{
    EXPECT_NEAR(v[0], x, 1e-5f);
    EXPECT_NEAR(v[1], y, 1e-5f);
    EXPECT_NEAR(v[2], z, 1e-5f);
}

TEST(RotateAxes, EachAngleTurnsItsPairTheStatedWay)
{
    const float q = 1.5707963f;
    // Pitch: forward turns towards height, the view goes down.
    Axes v = level_view();
    rotate_axes(v.a, v.b, v.c, 0, q, 0);
    expect_vec(v.a, 1, 0, 0);
    expect_vec(v.c, 0, 0, 1);
    expect_vec(v.b, 0, 1, 0);
    // Yaw: forward turns towards strafe, the view goes right.
    v = level_view();
    rotate_axes(v.a, v.b, v.c, 0, 0, q);
    expect_vec(v.c, 1, 0, 0);
    expect_vec(v.a, 0, 1, 0);
    expect_vec(v.b, 0, 0, 1);
    // Roll: height turns towards strafe.
    v = level_view();
    rotate_axes(v.a, v.b, v.c, q, 0, 0);
    expect_vec(v.b, 1, 0, 0);
    expect_vec(v.a, 0, 0, -1);
    expect_vec(v.c, 0, -1, 0);
}

TEST(RotateAxes, RollOfAtan2LevelsTheStrafeAxis)
{
    Axes v = level_view();
    rotate_axes(v.a, v.b, v.c, 0.4f, 0.3f, 0.2f);
    rotate_axes(v.a, v.b, v.c, std::atan2(v.a[2], v.b[2]), 0, 0);
    EXPECT_NEAR(v.a[2], 0.0f, 1e-6f);
    EXPECT_GT(v.b[2], 0.0f);
}

TEST(RotateAxes, ComposesRollThenPitchThenYawAndKeepsLengths)
{
    Axes one = level_view(), steps = level_view();
    rotate_axes(one.a, one.b, one.c, 0.3f, 0.5f, 0.7f);
    rotate_axes(steps.a, steps.b, steps.c, 0.3f, 0, 0);
    rotate_axes(steps.a, steps.b, steps.c, 0, 0.5f, 0);
    rotate_axes(steps.a, steps.b, steps.c, 0, 0, 0.7f);
    for (int i = 0; i < 3; i++) {
        EXPECT_NEAR(one.a[i], steps.a[i], 1e-5f);
        EXPECT_NEAR(one.b[i], steps.b[i], 1e-5f);
        EXPECT_NEAR(one.c[i], steps.c[i], 1e-5f);
    }
    // Scaled model axes keep their scale.
    float x[3] = {-0.0005f, 0, 0}, y[3] = {0, 0, 0.0005f}, z[3] = {0, 0.0005f, 0};
    rotate_axes(x, y, z, 2.0f, 0.7f, -1.1f);
    for (const float* v : {x, y, z})
        EXPECT_NEAR(std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]), 0.0005f, 1e-8f);
    // Non-finite angles change nothing.
    Axes same = level_view();
    rotate_axes(same.a, same.b, same.c, NAN, 0, 0);
    expect_vec(same.c, 0, -1, 0);
}

}  // namespace
