#pragma once
#include <cstdint>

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

// Moves the world objects one game frame.
void update_objects();
