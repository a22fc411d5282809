#pragma once
#include <cstdint>

// The server's own landscape for when no map file is given: rolling hills
// cut by water channels, from a seed, identical bytes for the same seed.

struct LandCell {
    uint8_t blue, green, red;
    uint8_t top;  // z of the column's surface voxel
};

extern uint8_t noise_permutation[512];
extern uint8_t noise_gradient_index[512];

// Fills both noise tables from the game's random generator.
void init_noise_table();

// Gradient noise on an integer lattice that repeats every mask + 1 cells.
float sample_noise(int mask, float x, float y, float z);

// Value of gradient h (0..15) for the corner offsets.
float dot_gradient(int hash, float dx, float dy, float dz);

// Writes one slab per column from word 1 of the pool, indexes the map and
// resets the allocator. Returns a MapResult.
int build_columns_from_heightmap(const LandCell* cells);

// Generates the landscape of seed into the map storage. Returns a MapResult
// (MAP_OK unless the columns could not be stored).
int generate_landscape(uint32_t seed);
