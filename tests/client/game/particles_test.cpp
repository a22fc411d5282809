// The particle ring: spawning over the oldest, bounces and expiry.
#include "tests/client/game/game_fixture.h"

#include <cmath>

#include "client/game/particles.h"
#include "shared/clock.h"
#include "shared/random.h"

namespace {

using ParticlesTest = GameTest;

} // namespace

// Colours 0 to 129 number the particles. The ring holds 128, so 128 and 129 replace 0 and 1, and
// the oldest left is colour 2 in slot 2. The next spawn lands in that slot and moves the start to
// 3.
TEST_F(ParticlesTest, TheRingOverwritesItsOldest)
{
    const float at[3] = {10, 10, 10};
    for (int i = 0; i < 130; i++)
        spawn_particles(at, 0.25f, (uint32_t)i, 1);
    EXPECT_EQ(particle_count, 128);
    EXPECT_EQ(particle_first, 2);
    EXPECT_EQ(particles[particle_first].color, 2u);
    spawn_particles(at, 0.25f, 1000, 0);
    EXPECT_EQ(particles[2].color, 1000u) << "n 0 still adds one";
    EXPECT_EQ(particle_first, 3);
}

// Falling into the ground: back where it was, z velocity turned and all of
// it halved.
TEST_F(ParticlesTest, AParticleBouncesOffTheGround)
{
    const float at[3] = {100.5f, 100.5f, FIXTURE_GROUND_Z - 0.2f};
    spawn_particles(at, 0.0f, 1, 1);
    Particle& p = particles[0];
    p.velocity[0] = 0.4f;
    p.velocity[2] = 0.5f;
    // A frame of 1/64 s is exact in binary. The z velocity first grows by it, from 0.5 to
    // 0.515625, and the bounce then makes it about -0.258.
    frame_time = 1.0 / 64;
    update_particles();
    EXPECT_EQ(p.position[2], at[2]);
    EXPECT_FLOAT_EQ(p.velocity[2], -(0.5f + 1.0f / 64) / 2);
    EXPECT_FLOAT_EQ(p.velocity[0], 0.2f);
}

TEST_F(ParticlesTest, ParticlesLiveHalfASecond)
{
    const float at[3] = {100, 100, 10};
    spawn_particles(at, 1.0f, 1, 5);
    game_time += 0.25;
    spawn_particles(at, 1.0f, 2, 3);
    // With no frame time the particles stay put, so nothing but their age can remove them.
    frame_time = 0.0;
    game_time += 0.25;
    update_particles();
    EXPECT_EQ(particle_count, 8) << "at 0.5 s they are still there";
    game_time += 0.01;
    update_particles();
    EXPECT_EQ(particle_count, 3) << "gone at the first frame after";
    // Expiry moves the start of the ring past the five old ones, so the survivors have to be read
    // from particle_first and wrapped.
    for (int i = 0; i < particle_count; i++)
        EXPECT_EQ(particles[(particle_first + i) % PARTICLE_SLOTS].color, 2u);
    game_time += 0.25;
    update_particles();
    EXPECT_EQ(particle_count, 0);
}

TEST_F(ParticlesTest, RandomDirectionsHaveLengthOne)
{
    seed_random(12345);
    for (int i = 0; i < 10000; i++) {
        float v[3];
        random_unit_vector(v);
        ASSERT_NEAR(std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]), 1.0, 1e-5) << i;
        // The length check tolerates a small excess; these bounds on z do not.
        ASSERT_GE(v[2], -1.0f);
        ASSERT_LE(v[2], 1.0f);
    }
}
