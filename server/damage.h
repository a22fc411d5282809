#pragma once
// Every change of a player's health: a survivor is told his new health, a
// victim at 0 or below dies and everybody hears of it.
#include <cstdint>

// Seconds before a dead player respawns: 5 in capture the flag, 8 in
// territory control.
int get_respawn_delay();

// A victim who is not alive is left alone. A survivor gets Hit with his
// health (and, for a weapon or a grenade, source x and y for his damage
// indicator); at 0 or below he dies: respawn time, a carried intel dropped,
// Kill to every peer, and a point for a killer of the other team when the
// kill type counts. source (x, y, z) is where the damage came from, or
// nullptr.
void apply_damage(int32_t damage, const float* source, int victim, int killer, int32_t kill_type);
