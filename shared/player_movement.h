#pragma once
#include <cstdint>

#include "shared/player.h"

// The one movement step both programs run, so that the client's prediction
// of every player matches the server to the bit. Computed in single
// precision from (float)frame_time.

// Moves the player of slot by one frame or tick: jump, acceleration,
// gravity, drag, collision and landing. Returns 0 when there was no
// landing (or its damage truncated to 0), -1 for a landing without damage,
// else the fall damage in health points.
int move_player(int slot);

// The collision part of move_player: moves the body box axis by axis
// against the map, climbs one-voxel steps and lands.
void clip_move_player(Player* player);

// Sets position and eye; during 0.25 s after a step-up the eye lags below.
void set_player_position(Player* player, const float position[3]);

// Sets forward and derives strafe and height. A vector that is not finite
// or has no horizontal part gives no strafe direction: the orientation is
// kept and -1 returned; else 0.
int set_player_orientation(Player* player, const float forward[3]);

// 1 when a crouching player may stand up (moving him as needed), 0 when
// the room above is blocked.
int try_stand_up(Player* player);

// A position taken from a message: finite, x and y inside [0, 512), z from
// -64 to 128. The movement step's own results are never checked.
int is_player_position_valid(const float position[3]);
