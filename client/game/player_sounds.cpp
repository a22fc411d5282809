/*
 * Chooses between a sound without a position and one at a player's eye; a slot that is neither
 * local nor in the table stays silent.
 */
#include "client/game/player_sounds.h"

#include "client/game/client_state.h"
#include "engine/platform/sound.h"
#include "shared/player.h"

int is_local_slot(int32_t slot)
{
    // Without the lower bound, slot -1 would match a local_player of -1.
    return slot >= 0 && slot == client_state.local_player;
}

void play_player_sound(int32_t slot, const char* path, int volume)
{
    if (is_local_slot(slot))
        play_sound(path, volume);
    else if (slot >= 0 && slot < MAX_PLAYERS)
        play_sound_at(path, volume, players[slot].eye);
}
