#pragma once

#include "client/game/gun_step.h"
#include "shared/player.h"

// Advances every player the client shows by one game frame: the shared
// movement step, the sounds of jumps, landings and footsteps, the use of
// the held tool, the local player's view by mouse and recoil, dead bodies
// falling (for the local player the death camera), and the renderer's
// quality step of the frame.
void simulate_players();

// Turns the local player's view by the frame's mouse movement on top of the
// turn the gun step left (halved while scoped), stopping short of vertical,
// levels the view and keeps the three axes orthonormal.
void apply_mouse_look(Player* player, ViewTurn* turn);

// The renderer's ray step for this frame: 1 on a fast frame, coarser the
// more the view turns and the faster the local player moves, at most 24.
int get_render_step(const ViewTurn& turn);
