#pragma once
#include <cstdint>

// The client's flying specks: a ring of 128, oldest first.
constexpr int PARTICLE_SLOTS = 128;

struct Particle {
    float position[3];
    float velocity[3];
    double expiry;
    uint32_t color;
};

extern Particle particles[PARTICLE_SLOTS];
extern int32_t particle_first;
extern int32_t particle_count;

// Adds n particles (at least one) at a point, flying off at speed.
void spawn_particles(const float position[3], float speed, uint32_t color, int32_t n);

// Moves every particle one frame and drops the expired ones.
void update_particles();

// A random direction of length 1.
void random_unit_vector(float out[3]);
