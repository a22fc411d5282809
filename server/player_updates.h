#pragma once
// The per-tick player rules: respawns, movement with fall damage, and the
// 0.1 s WorldUpdate; and the set-up of a slot for a join.
#include "shared/player.h"

#include <cstdint>
#include <ctime>

// game_time at which the next WorldUpdate is due.
extern double next_world_update;

// Once per tick, now the calendar time in seconds: for every joined slot,
// a dead player is respawned by the mode once now reaches his respawn time;
// a living one moves and takes the damage of a hard landing. Then the mode's
// update and, when due, the WorldUpdate.
void update_players(time_t now);

// The first WorldUpdate is due 0.1 s after the clock started.
void schedule_world_update();

// Sets up the slot for a join (weapon and team already checked): the gun in
// hand, grey blocks, score 0, full stock, alive, no rights, the name cut to
// 15 characters.
void init_joining_player(Player* player, int32_t weapon, int32_t id, int32_t team, const char* name);
