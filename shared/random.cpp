/*
 * Steps one shared 32-bit state, wrapping on overflow, and returns bits 16 to 30.
 */
#include "shared/random.h"

static uint32_t random_state = 1;

void seed_random(uint32_t seed)
{
    random_state = seed;
}

int next_random()
{
    random_state = random_state * 214013u + 2531011u;
    return (int)((random_state >> 16) & 0x7FFF);
}
