#pragma once
#include <cstdint>

#include "shared/player.h"

// Building with the block tool, as the client sees it: where a block may
// go, the build step of the player simulation and the outline of the cell
// the local player would build in (client_state.build_target).

// 1 when a block may be built in cell (x, y, z) by the player of record
// (its eye and crouch only): in the map above the water layers, its centre
// within 3 of the eye on each axis, outside the body's box.
int can_place_block(int32_t x, int32_t y, int32_t z, const Player& record);

// For a player in a slot whose use flag is set with the block tool: a
// block every 0.5 s where he points, if it may go there.
void run_build_step(int32_t slot);

// The local player's build target from his view, front x -1 when nothing
// can be built there.
void refresh_build_target();
