#pragma once
#include <cstdint>

// The spade step of the player simulation, for a player in a slot whose use
// flag is set: a swing every 0.2 s (digging 0), which hits a player in
// reach or else wears down the block it points at, or a dig (digging 1),
// which removes a column of three blocks once the button was held a second.
void run_spade_step(int32_t slot);
