#include "client/game/world_objects.h"

// Grenades, tracers and debris come with the world objects' own code; until
// then the table holds what the game-mode objects put there and nothing moves.

Sprite world_objects[WORLD_OBJECT_SLOTS];
int32_t object_count = 0;

void add_grenade(const float[3], const float[3], int32_t, double)
{
}

void remove_object(int32_t)
{
}

int move_bouncing(float[3], float[3])
{
    return 0;
}

void shatter_debris(const Sprite*)
{
}

void update_objects()
{
}
