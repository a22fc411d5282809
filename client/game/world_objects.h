#pragma once
#include <cstdint>

#include "client/game/bounce_step.h" // move_bouncing
#include "engine/map/sprite.h"

// Everything shown in the world besides the players' bodies and the map:
// game-mode objects first, then grenades, tracers and debris.
constexpr int WORLD_OBJECT_SLOTS = 128;

// Kinds of a world object besides 0..31, a grenade of that player.
constexpr int32_t OBJECT_PLACED = -1;
constexpr int32_t OBJECT_TRACER = -2;
constexpr int32_t OBJECT_DEBRIS = -3;
constexpr int32_t OBJECT_CARRIED = -4;

extern Sprite world_objects[WORLD_OBJECT_SLOTS];
extern int32_t object_count;

// Appends a grenade of owner that goes off at fuse_end (game_time); nothing
// when the table is full.
void add_grenade(const float position[3], const float velocity[3], int32_t owner, double fuse_end);

// Takes the entry at index out: the last entry moves into its place.
void remove_object(int32_t index);

// Turns a debris object's voxels into particles.
void shatter_debris(const Sprite* sprite);

// Moves the world objects one game frame: the once-a-second block damage
// step, the particles, grenades, tracers and debris, and the map pieces
// that lost their support, which fall as debris.
void update_objects();

// Empties the table for a new map: debris models are freed, the game-mode
// objects go too (the next StateData brings them back).
void clear_world_objects();
