#pragma once
// The per-tick player rules: respawns, movement with fall damage, firing
// and reloading, the mode's rules and the 0.1 s WorldUpdate; the restock
// at a base or territory; and the set-up of a slot for a join.
#include "shared/player.h"

#include <cstdint>
#include <ctime>

// game_time at which the next WorldUpdate is due.
extern double next_world_update;

// 1 for a living player: a connected slot with team 0 or 1 that is alive.
// Only such players move, fire, get hit and feel explosions.
int is_living_player(int slot);

// Once per tick, now the calendar time in seconds: for every joined slot,
// a dead player is respawned by the mode once now reaches his respawn time;
// a living one moves and takes the damage of a hard landing, then fires a
// round while he holds the trigger, or else completes a due reload step.
// Then the mode's update and, when due, the WorldUpdate.
void update_players(time_t now);

// The first WorldUpdate is due 0.1 s after the clock started.
void schedule_world_update();

// One completed reload step of slot: a whole-clip gun fills its clip from
// the reserve and is done; the shotgun moves one round and schedules the
// next step while there is room and a round left.
void advance_reload(int slot);

// Refills a player standing at a base or a territory: nothing before now
// is past his next restock time or when nothing is missing; otherwise full
// stock and health, Restock to him, and the next one no earlier than 4 s on.
void restock_at_base(Player* player, int64_t now);

// Sets up the slot for a join (weapon and team already checked): the gun in
// hand, grey blocks, score 0, full stock, alive, no rights, the name cut to
// 15 characters.
void init_joining_player(Player* player, int32_t weapon, int32_t id, int32_t team, const char* name);
