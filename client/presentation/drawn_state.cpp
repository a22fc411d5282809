/*
 * Bounds the player slot and the object counts before drawing code indexes or loops with them: a
 * slot out of range gives null, a negative count 0 and a large one the table's size.
 */
#include "client/presentation/drawn_state.h"

#include "client/game/client_state.h"
#include "client/game/game_modes.h"
#include "client/game/world_objects.h"
#include "shared/player.h"

namespace {

int32_t hold(int32_t n, int32_t limit)
{
    return n < 0 ? 0 : n > limit ? limit : n;
}

} // namespace

Player* find_local_player()
{
    const int32_t i = client_state.local_player;
    return i >= 0 && i < MAX_PLAYERS ? &players[i] : nullptr;
}

int32_t get_mode_object_count()
{
    return hold(match_state.mode_object_count, MODE_OBJECT_SLOTS);
}

int32_t get_world_object_count()
{
    return hold(object_count, WORLD_OBJECT_SLOTS);
}
