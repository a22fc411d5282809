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
