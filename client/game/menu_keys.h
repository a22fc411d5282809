#pragma once

// The menus' keys in the input step: choosing a team and a weapon (before
// joining the weapon choice sends the join request; after it, team and
// weapon changes go to the server), opening the menus again, and the quit
// prompt. Returns 1 when the quit prompt held the keyboard this frame:
// nothing else of the input step then runs.
int handle_menu_keys();
