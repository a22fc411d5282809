#pragma once
#include <cstdint>

struct Player;

// Reads of the game's state that several drawings share, each held to the
// tables it indexes.

// The local player's record, or null while no slot is named.
Player* find_local_player();

// How many game-mode objects there are, 0..16.
int32_t get_mode_object_count();

// How many world objects there are, 0..128.
int32_t get_world_object_count();
