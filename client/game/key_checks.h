#pragma once

// The keyboard as the input step reads it: key_state by scan code (as
// controls.ini numbers keys), with every code range-checked, since a
// binding or a layout lookup may give any number.

// Fixed keys, whatever controls.ini says.
constexpr int KEY_ESCAPE_CODE = 1;
constexpr int KEY_NUMBER_1 = 2; // the number keys 1..4 are scan codes 2..5

// 1 while the key is down.
int is_key_down(int scan_code);

// 1 when the key is down now and was up before the last keyboard read.
int key_pressed(int scan_code);

// Clears a key's state so that the same press is not handled again; it
// stays clear until the key is released and pressed again.
void clear_key(int scan_code);

// The same for the key bound to an input action (ACTION_*).
int is_action_down(int action);

// When the action's key is down: clears it and returns 1.
int take_action_key(int action);
