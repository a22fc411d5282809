#pragma once
#include <cstdint>

// Grenades in the player simulation: pressing the use button pulls the pin
// (a 3 s fuse), letting go throws the grenade with the fuse left, holding
// it too long makes it go off in the hand. The release step also ends a
// held dig and refreshes the build outline.

// For a player in a slot whose use flag is set with the grenade.
void run_grenade_step(int32_t slot);

// For a player in a slot whose use flag is clear; tool is the tool in his
// hand (the selected one for the local player).
void run_release_step(int32_t slot, int32_t tool);

// The local player's pulled grenade leaves his hand from the eye along
// forward + velocity with the fuse it has left: shown at once while the
// world objects have room, and reported to the server in every case.
void send_held_grenade();
