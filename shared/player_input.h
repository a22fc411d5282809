#pragma once
#include <cstdint>

#include "shared/player.h"

// The keys an InputData carries, applied the same way by both programs.

// How far the body sinks when a player crouches on the ground (z grows
// downward).
constexpr float CROUCH_DROP = 0.9f;

// Walking, use, jump and sneak from the message's flags (INPUT_*); the
// crouch bit is apply_crouch_flag's.
void set_input_keys(Player* player, uint8_t flags);

// Crouching on the ground sinks the body, standing up raises it, airborne
// or not. 1 when he crouched, -1 when he stood up, 0 when nothing changed.
int apply_crouch_flag(Player* player, int crouch);
