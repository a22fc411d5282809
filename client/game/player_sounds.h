#pragma once
#include <cstdint>

// A sound of a player's doing: the local player hears his own sounds where
// he is (no position), everybody else's come from that player's eye.
void play_player_sound(int32_t slot, const char* path, int volume);

// 1 when slot is the local player's.
int is_local_slot(int32_t slot);
