#pragma once
#include <cstdint>

// Hits on blocks as the client counts them: three hits from this client
// destroy a block; the damage fades after 10 s.
constexpr int BLOCK_DAMAGE_SLOTS = 32;

struct BlockDamage {
    int32_t x, y, z;
    uint32_t saved_color;  // the voxel's colour before the first hit
    int32_t hits;
    double expiry;         // game_time after which the damage fades
};

struct BlockDamageRing {
    BlockDamage entries[BLOCK_DAMAGE_SLOTS];
    int32_t head;   // slot of the oldest entry
    int32_t count;
};

extern BlockDamageRing block_damage_ring;

// Darkens the hit voxel; returns 1 when this was the third hit on the cell.
// Layers 62 and 63 and empty cells return 0 with no effect.
int damage_block(int32_t x, int32_t y, int32_t z);

// Restores and forgets every entry whose expiry has passed.
void regenerate_block_damage();

// Drops the cell's entry without restoring its colour.
void forget_block_damage(int32_t x, int32_t y, int32_t z);

// Re-shades row a (-16..15) of a disc of radius 16 around the point 16 units
// ahead of the camera.
void relight_row(int32_t a);
