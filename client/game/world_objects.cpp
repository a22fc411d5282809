#include "client/game/world_objects.h"

// Grenades, tracers and debris come with the world objects' own code; until
// then the table holds what the game-mode objects put there and nothing moves.

Sprite world_objects[WORLD_OBJECT_SLOTS];
int32_t object_count = 0;

void update_objects()
{
}
