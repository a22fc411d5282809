#pragma once

// The local player's eight input flags from the mouse buttons and the
// movement keys, once per frame while he is alive and the keyboard is his;
// every change goes to the server as InputData.

// Use (with the rules that keep him from using a tool while switching,
// reloading a whole clip or with an empty clip), jump, scope, crouch,
// sneak and the four movement flags.
void read_player_input();

// Lets go of everything the local player holds, as when he starts typing:
// a held dig or pulled pin is dropped, the flags are cleared (crouch only
// where there is room to stand) and, when any flag was set, InputData goes
// out.
void release_input_flags();
