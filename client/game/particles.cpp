#include "client/game/particles.h"

// Placeholder: the particles come with the world objects' own code.

Particle particles[PARTICLE_SLOTS];
int32_t particle_first = 0;
int32_t particle_count = 0;

void spawn_particles(const float[3], float, uint32_t, int32_t)
{
}

void update_particles()
{
}

void random_unit_vector(float out[3])
{
    out[0] = 1.0f;
    out[1] = 0.0f;
    out[2] = 0.0f;
}
