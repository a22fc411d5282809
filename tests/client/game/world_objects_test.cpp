// Grenades, tracers, debris and loose map pieces over the game frames.
#include "tests/client/game/game_fixture.h"

#include <cmath>
#include <cstring>

#include "client/game/client_state.h"
#include "client/game/game_modes.h"
#include "client/game/particles.h"
#include "client/game/world_objects.h"
#include "engine/map/floating_pieces.h"
#include "engine/map/map_query.h"
#include "shared/clock.h"
#include "shared/map_edits.h"

namespace {

constexpr int G = FIXTURE_GROUND_Z;

class WorldObjectsTest : public GameTest {
protected:
    // Advances the clock by dt and runs one frame of the objects.
    void frame(double dt)
    {
        frame_time = dt;
        game_time += dt;
        update_objects();
    }

    Sprite& add(int32_t kind, float x, float y, float z, double time)
    {
        Sprite& s = world_objects[object_count++];
        s = Sprite{};
        s.kind = kind;
        s.position[0] = x;
        s.position[1] = y;
        s.position[2] = z;
        s.time = time;
        return s;
    }
};

} // namespace

// The travel length is spent per axis; the tracer goes in the first frame
// after it is used up, and one without any goes before it moves.
TEST_F(WorldObjectsTest, TracersFlyTheirLength)
{
    Sprite& t = add(OBJECT_TRACER, 100, 100, 30, 20.0);
    t.velocity[0] = 1.0f;
    for (int i = 1; i <= 5; i++) {
        frame(1.0 / 64);
        ASSERT_EQ(object_count, 1) << i;
        EXPECT_FLOAT_EQ(world_objects[0].position[0], 100.0f + 4.0f * i);
    }
    frame(1.0 / 64);
    EXPECT_EQ(object_count, 0);

    Sprite& idle = add(OBJECT_TRACER, 100, 100, 30, 0.0);
    idle.velocity[0] = 1.0f;
    frame(1.0 / 64);
    EXPECT_EQ(object_count, 0);
}

TEST_F(WorldObjectsTest, AGrenadeGoesOffOnLandOrInTheWater)
{
    const float land[3] = {100, 100, 30}, water[3] = {300, 300, 63.5f}, zero[3] = {0, 0, 0};
    add_grenade(land, zero, 5, FIXTURE_TIME - 0.01);
    add_grenade(water, zero, 6, FIXTURE_TIME - 0.01);
    frame(0.0);
    EXPECT_EQ(object_count, 1) << "the second took the first one's place and waits";
    frame(0.0);
    EXPECT_EQ(object_count, 0);
    ASSERT_EQ(played_sounds.size(), 2u);
    EXPECT_EQ(played_sounds[0].path, "wav/explode.wav");
    EXPECT_EQ(played_sounds[0].position[0], 100.0f);
    EXPECT_EQ(played_sounds[1].path, "wav/waterexplode.wav");
    EXPECT_EQ(particle_count, 48);
    EXPECT_EQ(particles[0].color, 0x7F606060u);
    EXPECT_EQ(particles[23].color, 0x7F663300u);
    EXPECT_EQ(particles[24].color, 0x7F99CCFFu);
    EXPECT_EQ(particles[24].position[2], 63.5f);
}

// Straight down onto the ground: only z turns, and all of it slows to 36 %;
// a slow grenade lands without a sound.
TEST_F(WorldObjectsTest, AGrenadeBouncesOffTheGround)
{
    const float start[3] = {100.5f, 100.5f, G - 0.02f}, slow[3] = {0.05f, -0.1f, 0.05f}, fast[3] = {0.0f, 0.0f, 2.0f};
    add_grenade(start, slow, 5, FIXTURE_TIME + 10);
    frame(1.0 / 64);
    Sprite& g = world_objects[0];
    EXPECT_EQ(g.position[2], G - 0.02f);
    EXPECT_FLOAT_EQ(g.velocity[2], -(0.05f + 1.0f / 64) * 0.36f);
    EXPECT_FLOAT_EQ(g.velocity[0], 0.05f * 0.36f);
    EXPECT_FLOAT_EQ(g.velocity[1], -0.1f * 0.36f);
    EXPECT_TRUE(played_sounds.empty());
    remove_object(0);
    add_grenade(start, fast, 5, FIXTURE_TIME + 10);
    frame(1.0 / 64);
    EXPECT_EQ(sound_paths(), std::vector<std::string>{"wav/grenadebounce.wav"});
}

// Diagonally into a corner: the open side decides which velocity turns.
TEST_F(WorldObjectsTest, AGrenadeReflectsOffTheFaceItCrossed)
{
    build_block(101, 100, G - 1, 0x808080); // (new x, old y) solid
    build_block(101, 101, G - 1, 0x808080); // the cell it flies into
    const float start[3] = {100.9f, 100.9f, G - 0.5f}, velocity[3] = {1.0f, 1.0f, 0.0f};
    add_grenade(start, velocity, 5, FIXTURE_TIME + 10);
    frame(1.0 / 64);
    Sprite& g = world_objects[0];
    EXPECT_FLOAT_EQ(g.velocity[0], -0.36f);
    EXPECT_FLOAT_EQ(g.velocity[1], 0.36f);
    EXPECT_EQ(g.position[0], 100.9f);

    // The other way round the y velocity turns.
    remove_object(0);
    destroy_block(101, 100, G - 1);
    build_block(100, 101, G - 1, 0x808080);
    add_grenade(start, velocity, 5, FIXTURE_TIME + 10);
    frame(1.0 / 64);
    EXPECT_FLOAT_EQ(world_objects[0].velocity[0], 0.36f);
    EXPECT_FLOAT_EQ(world_objects[0].velocity[1], -0.36f);
}

TEST_F(WorldObjectsTest, AGrenadeAboveTheMapFliesFreely)
{
    const float start[3] = {100.5f, 100.5f, -20.0f}, velocity[3] = {0.5f, 0.0f, 0.0f};
    add_grenade(start, velocity, 5, FIXTURE_TIME + 10);
    for (int i = 0; i < 10; i++)
        frame(1.0 / 64);
    EXPECT_GT(world_objects[0].position[0], 102.0f);
    EXPECT_EQ(world_objects[0].velocity[0], 0.5f);
    EXPECT_TRUE(played_sounds.empty());
}

// The object moved into a removed one's place waits for the next frame;
// the game-mode objects never move.
TEST_F(WorldObjectsTest, TheObjectMovedIntoAGapWaitsAFrame)
{
    start_tc({0});
    float mode_place[3];
    memcpy(mode_place, world_objects[0].position, sizeof mode_place);
    world_objects[0].kind = 4; // whatever its kind, a territory stays
    add(OBJECT_TRACER, 10, 10, 10, 0.0);
    Sprite& moving = add(OBJECT_TRACER, 20, 20, 20, 100.0);
    moving.velocity[0] = 1.0f;
    frame(1.0 / 64);
    ASSERT_EQ(object_count, 2);
    EXPECT_EQ(world_objects[1].position[0], 20.0f);
    EXPECT_EQ(0, memcmp(world_objects[0].position, mode_place, sizeof mode_place));
    frame(1.0 / 64);
    EXPECT_EQ(world_objects[1].position[0], 24.0f);
}

// Each bounce brings the shattering 2 s closer; then the piece falls apart
// into particles where it is not buried, and its model is freed.
TEST_F(WorldObjectsTest, DebrisShattersSoonerForEveryBounce)
{
    Sprite& d = add(OBJECT_DEBRIS, 100.5f, 100.5f, G - 1.5f, FIXTURE_TIME + 5);
    d.model = new Kv6Model{};
    d.model->voxels.push_back({0x123456, 0, 0, 0});
    d.model->voxels.push_back({0x654321, 0, 0, 3}); // three units down: in the ground
    d.axis_x[0] = d.axis_y[1] = d.axis_z[2] = 1.0f;
    d.spin_axis[2] = 1.0f;
    frame(0.5);
    frame(0.5);
    ASSERT_EQ(object_count, 1);
    EXPECT_DOUBLE_EQ(world_objects[0].time, FIXTURE_TIME + 1.0);
    EXPECT_EQ(sound_paths(), (std::vector<std::string>{"wav/bounce.wav", "wav/bounce.wav"}));
    frame(0.0);
    EXPECT_EQ(object_count, 1) << "not before its time has passed";
    int before = particle_count;
    frame(0.001);
    EXPECT_EQ(object_count, 0);
    EXPECT_EQ(played_sounds.back().path, "wav/bounce.wav");
    EXPECT_EQ(particle_count, before + 2);
    EXPECT_EQ(particles[(particle_first + particle_count - 1) % PARTICLE_SLOTS].color, 0x123456u);
}

TEST_F(WorldObjectsTest, BouncingStepsInOpenAirAndOnTheGround)
{
    frame_time = 1.0 / 32;
    float position[3] = {100.5f, 100.5f, 30.0f}, velocity[3] = {1.0f, 0.0f, 0.0f};
    EXPECT_EQ(move_bouncing(position, velocity), 0);
    EXPECT_FLOAT_EQ(position[0], 101.5f);
    EXPECT_FLOAT_EQ(position[2], 30.0f + 1.0f / 32);
    float low[3] = {100.5f, 100.5f, G - 0.1f}, down[3] = {2.0f, 4.0f, 1.0f};
    EXPECT_EQ(move_bouncing(low, down), 1);
    EXPECT_EQ(low[2], G - 0.1f);
    EXPECT_EQ(low[0], 100.5f);
    EXPECT_FLOAT_EQ(down[2], -(1.0f + 1.0f / 32) / 2);
    EXPECT_FLOAT_EQ(down[0], 1.0f);
    EXPECT_FLOAT_EQ(down[1], 2.0f);
}

// A pillar cut at its foot falls as one debris object; with the table full
// it leaves the map without one, as it leaves the server's, once.
TEST_F(WorldObjectsTest, LoosePiecesFallAsDebris)
{
    for (int z = G - 1; z >= G - 4; z--)
        build_block(300, 300, z, 0x808080);
    destroy_block(300, 300, G - 1);
    frame(1.0 / 64);
    ASSERT_EQ(object_count, 1);
    const Sprite& d = world_objects[0];
    EXPECT_EQ(d.kind, OBJECT_DEBRIS);
    EXPECT_DOUBLE_EQ(d.time, game_time + 5.0);
    ASSERT_NE(d.model, nullptr);
    EXPECT_EQ(d.model->voxels.size(), 3u);
    EXPECT_NEAR(std::sqrt(d.spin_axis[0] * d.spin_axis[0] + d.spin_axis[1] * d.spin_axis[1] +
                          d.spin_axis[2] * d.spin_axis[2]),
                1.0, 1e-5);
    EXPECT_EQ(get_voxel_kind(300, 300, G - 3), VOXEL_AIR);
    EXPECT_EQ(sound_paths(), std::vector<std::string>{"wav/debris.wav"});

    for (int z = G - 1; z >= G - 3; z--)
        build_block(310, 300, z, 0x808080);
    // A full table of objects that stand still.
    match_state.mode_object_count = object_count = WORLD_OBJECT_SLOTS;
    destroy_block(310, 300, G - 1);
    frame(1.0 / 64);
    EXPECT_EQ(object_count, WORLD_OBJECT_SLOTS);
    EXPECT_EQ(get_voxel_kind(310, 300, G - 3), VOXEL_AIR);
    match_state.mode_object_count = 0;
    object_count = 1;
    frame(1.0 / 64);
    EXPECT_EQ(object_count, 1) << "handled once";
}

TEST_F(WorldObjectsTest, BlockDamageFadesOnceASecond)
{
    client_state.next_damage_tick = 0;
    frame(0.0);
    EXPECT_EQ(client_state.next_damage_tick, (int32_t)FIXTURE_TIME + 1);
}
