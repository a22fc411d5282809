#pragma once
#include <cstdint>

// The game's one random generator: a linear congruential generator whose
// outputs lie in 0..RANDOM_MAX, the range every formula of the game expects.
constexpr int RANDOM_MAX = 32767;

void seed_random(uint32_t seed);
int next_random();
