#pragma once
// Capture the flag: objects 0 and 1 are the intels of teams 0 and 1, objects
// 2 and 3 their bases, each team at its own x end of the map.
#include "shared/messages.h"
#include "shared/player.h"

constexpr int CTF_OBJECT_COUNT = 4;
constexpr int CTF_BASE_0 = 2;

// New areas, intel and base positions, scores 0. Sends nothing.
void reset_ctf();
// Byte 11 and bytes 12-271 of StateData.
void fill_ctf_state(StateData* record);
// A ground point of his team's spawn area, the spawn and its CreatePlayer.
void respawn_ctf(Player* player);
