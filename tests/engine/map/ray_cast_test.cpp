/*
 * Casts rays through loaded maps and against a sprite's box, checking the hit flag, the cell hit,
 * the face crossed and the last open cell before it. The map rays read the map loaded at the start
 * of the test, while the sprite test builds its own model and sprite and needs no map. Bad input,
 * such as NaN directions, a missing model or flattened axes, has to come back as a plain miss.
 */
#include "engine/map/ray_cast.h"
#include "engine/map/sprite.h"
#include "tests/support/test_maps.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(RayCast, WalksToTheFirstSolidVoxelOrLeavesTheMap)
{
    load_test_map(make_slab_map(30, 31, 0x7F0000FF));
    struct Case {
        const char* name;
        float start[3], dir[3];
        int hit, face;
        int front[3];
    } cases[] = {
        {"down onto the top", {10.5f, 10.5f, 5.5f}, {0, 0, 1}, 1, 4, {10, 10, 29}},
        {"slanted down", {10.5f, 10.5f, 25.5f}, {0.3f, 0.2f, 1}, 1, 4, {11, 11, 29}},
        {"straight up", {10.5f, 10.5f, 5.5f}, {0, 0, -1}, 0, -1, {10, 10, -1}},
        {"from inside the ground", {10.5f, 10.5f, 40.5f}, {0, 0, -1}, 0, -1, {10, 10, 40}},
        {"towards x 512", {500.5f, 10.5f, 5.5f}, {1, 0, 0}, 0, -1, {512, 10, 5}},
        {"towards y -1", {5.5f, 3.5f, 5.5f}, {0, -1, 0}, 0, -1, {5, -1, 5}},
        {"zero direction", {10.5f, 10.5f, 5.5f}, {0, 0, 0}, 0, -1, {10, 10, 5}},
        {"from the sky", {10.5f, 10.5f, -20.0f}, {0, 0, 1}, 1, 4, {10, 10, 29}},
        {"level in the sky", {10.5f, 10.5f, -2.0f}, {1, 0, 0}, 0, -1, {11, 10, -2}},
    };
    // For the slanted ray, layer 30 is 4.5 steps below the start at 25.5, so x becomes 10.5 + 1.35
    // = 11.85 and y 10.5 + 0.9 = 11.4, giving column (11, 11). On a miss, front still holds the
    // cell where the walk ended, which can lie just outside the map, such as x 512.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RayHit r;
        EXPECT_EQ(cast_ray_front_cell(c.dir, c.start, &r), c.hit);
        EXPECT_EQ(r.hit, c.hit);
        EXPECT_EQ(r.face, c.face);
        EXPECT_EQ(r.front[0], c.front[0]);
        EXPECT_EQ(r.front[1], c.front[1]);
        EXPECT_EQ(r.front[2], c.front[2]);
        if (c.hit) {
            EXPECT_EQ(r.cell[2], 30);
            EXPECT_EQ(r.color & 0xFFFFFF, 0x0000FFu);
        }
    }
}

TEST(RayCast, SideFacesAndTheBottomLayer)
{
    load_test_map(make_map_stream(
        [](int x, int y) -> uint64_t { return x == 20 && y == 20 ? solid_bits(10, 64) : 0; },
        [](int, int, int) { return 0x7F00FF00u; }));
    RayHit r;
    const float start[3] = {15.5f, 20.5f, 12.5f}, east[3] = {1, 0, 0};
    ASSERT_EQ(cast_ray_front_cell(east, start, &r), 1);
    // Faces are told apart by travel direction: 0 when moving towards greater x, 1 towards smaller
    // x, and 4 when coming down. The front cell lies on the side the ray came from, so 19 here and
    // 21 from the east.
    EXPECT_EQ(r.face, 0);
    EXPECT_EQ(r.cell[0], 20);
    EXPECT_EQ(r.front[0], 19);
    const float from_east[3] = {25.5f, 20.5f, 12.5f}, west[3] = {-1, 0, 0};
    ASSERT_EQ(cast_ray_front_cell(west, from_east, &r), 1);
    EXPECT_EQ(r.face, 1);
    EXPECT_EQ(r.front[0], 21);
    // Layer 63 is solid everywhere.
    const float low[3] = {100.5f, 100.5f, 50.5f}, down[3] = {0, 0, 1};
    ASSERT_EQ(cast_ray(down, low, &r), 1);
    EXPECT_EQ(r.cell[2], 63);
    // The start is in layer 9, right above the pillar's top at 10, so an upward ray meets nothing.
    const float up_from_below[3] = {20.5f, 20.5f, 9.5f}, up[3] = {0, 0, -1};
    EXPECT_EQ(cast_ray(up, up_from_below, &r), 0);
}

TEST(RayCast, NonFiniteInputReturnsNoHit)
{
    load_test_map(make_slab_map(30, 31, 0));
    RayHit r;
    const float start[3] = {10.5f, 10.5f, 5.5f};
    const float nan_dir[3] = {NAN, 0, 1}, inf_dir[3] = {INFINITY, 0, 0};
    EXPECT_EQ(cast_ray(nan_dir, start, &r), 0);
    EXPECT_EQ(cast_ray(inf_dir, start, &r), 0);
    const float nan_start[3] = {NAN, 1, 1}, down[3] = {0, 0, 1};
    EXPECT_EQ(cast_ray_front_cell(down, nan_start, &r), 0);
    EXPECT_EQ(r.front[0], -1);
    // This start is finite but so far up that the cast gives no hit, although a start at -20 does
    // reach the ground.
    const float far_above[3] = {10.5f, 10.5f, -1e9f};
    EXPECT_EQ(cast_ray(down, far_above, &r), 0);
}

TEST(SpriteBox, SlabTestThroughTheSpriteAxes)
{
    Kv6Model model{};
    model.size_x = 4;
    model.size_y = 2;
    model.size_z = 6;
    model.pivot_x = 2;
    model.pivot_y = 1;
    model.pivot_z = 3;
    Sprite s{};
    s.position[0] = 10;
    s.position[1] = 10;
    s.position[2] = 10;
    // Model x along world y, model y along world -x, model z down; voxels of
    // a tenth of a unit.
    s.axis_x[1] = 0.1f;
    s.axis_y[0] = -0.1f;
    s.axis_z[2] = 0.1f;
    s.model = &model;
    // With the pivot in the middle of the model, the box reaches 0.1 either side of 10 along world
    // x (2 voxels of model y), 0.2 along world y (4 of model x) and 0.3 along z.
    float p[3];
    const float from_west[3] = {0, 10, 10}, east[3] = {1, 0, 0};
    ASSERT_EQ(hit_sprite_box(east, &s, p, from_west), 1);
    EXPECT_NEAR(p[0], 9.9f, 1e-5);
    EXPECT_NEAR(p[1], 10.0f, 1e-5);
    const float from_north[3] = {10, 0, 10}, south[3] = {0, 1, 0};
    ASSERT_EQ(hit_sprite_box(south, &s, p, from_north), 1);
    EXPECT_NEAR(p[1], 9.8f, 1e-5);
    const float west[3] = {-1, 0, 0};
    EXPECT_EQ(hit_sprite_box(west, &s, p, from_west), 0);  // behind the start
    // y 10.5 is beyond the box's edge at 10.2, so the ray passes beside it.
    const float past[3] = {0, 10.5f, 10};
    EXPECT_EQ(hit_sprite_box(east, &s, p, past), 0);
    const float inside[3] = {10, 10, 10};
    ASSERT_EQ(hit_sprite_box(west, &s, p, inside), 1);
    // A ray that starts inside the box reports its own start as the hit point.
    EXPECT_EQ(p[0], 10.0f);
    s.model = nullptr;
    EXPECT_EQ(hit_sprite_box(east, &s, p, from_west), 0);
    s.model = &model;
    // With one axis of zero length the box has no volume and the axes cannot be inverted.
    s.axis_x[1] = 0;
    EXPECT_EQ(hit_sprite_box(east, &s, p, from_west), 0);  // flat axes
}
