#include "client/game/particles.h"

Particle particles[PARTICLE_SLOTS];
int32_t particle_first = 0;
int32_t particle_count = 0;
