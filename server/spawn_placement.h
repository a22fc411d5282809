#pragma once
#include "shared/mode_object.h"

// Draws ground points in area: x first, each a column centre, z the top of
// the column. A draw that lands on water (top z 63 or more) is repeated, at
// most 32 draws in all; the last one is kept even on water.
void pick_surface_point(const Area& area, float point[3]);

// His team's half of the map: x 0..255 for team 0, 256..511 for team 1,
// every y. Territory control spawns a team there should it hold no
// territory.
Area get_half_map_area(int32_t team);

// Where a newly joined player of team first appears: his team's spawn area
// in capture the flag, a random territory of his team in territory control.
void pick_first_spawn_point(int32_t team, float point[3]);
