#pragma once
// Capture the flag: objects 0 and 1 are the intels of teams 0 and 1, objects
// 2 and 3 their bases, each team at its own x end of the map. A player takes
// the enemy intel by touching it and scores by bringing it to his own base;
// the team that reaches the capture limit wins and the round starts again.
#include "shared/messages.h"
#include "shared/player.h"

#include <cstdint>

constexpr int CTF_OBJECT_COUNT = 4;
constexpr int CTF_BASE_0 = 2;
constexpr int32_t CAPTURE_SCORE = 10;

// New areas, intel and base positions, scores 0. Sends nothing.
void reset_ctf();
// Byte 11 and bytes 12-271 of StateData.
void fill_ctf_state(StateData* record);
// One settling step for every object that lies on the ground; each move
// goes to every peer as MoveObject.
void settle_ctf_objects();
// A ground point of his team's spawn area, the spawn and its CreatePlayer.
void respawn_ctf(Player* player);
// For every living player: a capture, or else a restock, at his base; then
// a pick-up of the enemy intel when he touches it.
void update_ctf(int64_t now);

// When the player of slot carries an intel, it goes on the ground beneath
// him (inside the map) and every peer gets IntelDrop. Nothing happens
// outside capture the flag.
void drop_intel(int slot);
