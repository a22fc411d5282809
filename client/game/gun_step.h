#pragma once
#include <cstdint>

#include "shared/player.h"

// The gun step of the player simulation: a shot of the player in a slot
// whose use flag is set. The local player's shot costs a round, kicks his
// view and reports its hits; other players' shots are replayed for their
// sounds, particles and tracers only.

// The view's turn of one simulation frame, in radians: the recoil of a shot
// and the mouse movement of the frame.
struct ViewTurn {
    float yaw_change;
    float pitch_change;
};

// The kick of one local shot at the frame's millisecond count: *up
// (negative: upward) and *side, a triangle wave of period 1.024 s; both
// doubled while walking without sneaking, doubled again in the air or
// halved when crouching on the ground.
void get_recoil(const Player& player, const WeaponInfo& weapon, int32_t time_ms, float* up, float* side);

// Fires once when the player's next shot is due (one shot per frame at
// most); the local shot's recoil goes into turn.
void run_gun_step(int32_t slot, ViewTurn* turn);
