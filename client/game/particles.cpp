#include "client/game/particles.h"

#include <cmath>

#include "client/game/bounce_step.h"
#include "shared/clock.h"
#include "shared/random.h"

Particle particles[PARTICLE_SLOTS];
int32_t particle_first = 0;
int32_t particle_count = 0;

namespace {

constexpr double PARTICLE_LIFE = 0.5;
// 2 pi / 32767: a random number as an angle of 0 to 2 pi.
constexpr float RANDOM_ANGLE_STEP = 0.00019175345369149f;

} // namespace

void random_unit_vector(float out[3])
{
    float z = (float)next_random() / 16383.0f - 1.0f;
    if (z > 1.0f)
        z = 1.0f;
    float a = (float)next_random() * RANDOM_ANGLE_STEP;
    float ring = sqrtf(1.0f - z * z);
    out[0] = cosf(a) * ring;
    out[1] = sinf(a) * ring;
    out[2] = z;
}

void spawn_particles(const float position[3], float speed, uint32_t color, int32_t n)
{
    do {
        int32_t slot;
        if (particle_count == PARTICLE_SLOTS) {
            slot = particle_first;
            particle_first = (particle_first + 1) % PARTICLE_SLOTS;
        } else {
            slot = (particle_first + particle_count) % PARTICLE_SLOTS;
            particle_count++;
        }
        Particle& p = particles[slot];
        float direction[3];
        random_unit_vector(direction);
        for (int k = 0; k < 3; k++) {
            p.position[k] = position[k];
            p.velocity[k] = direction[k] * speed;
        }
        p.color = color;
        p.expiry = game_time + PARTICLE_LIFE;
    } while (--n > 0);
}

void update_particles()
{
    // An expired entry takes the oldest, which this walk has already moved,
    // so the live entries stay together in the ring; the walk then goes on
    // with the entry that followed the expired one. Every particle is gone
    // at the first frame after its expiry and no live one misses a step.
    for (int32_t i = 0; i < particle_count;) {
        Particle& e = particles[(particle_first + i) % PARTICLE_SLOTS];
        if (e.expiry < game_time) {
            e = particles[particle_first];
            particle_first = (particle_first + 1) % PARTICLE_SLOTS;
            particle_count--;
            continue;
        }
        move_bouncing(e.position, e.velocity);
        i++;
    }
}
