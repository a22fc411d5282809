#pragma once
#include <cstdint>

// The window's activation and the mouse, sound volume and cursor as the
// game uses them.

// 1 while the window is active and input is acquired (initially 1).
extern int app_active;
// The window mode the window was created in, kept by set_input_active.
extern int windowed_active;
// Mouse buttons held, bit n = button n, kept between reads.
extern uint32_t mouse_button_bits;
// Set by an application switch: the next read_mouse forgets held buttons.
extern int mouse_buttons_reset;

// Fills client_state.mouse from the buffered mouse events of this frame;
// all zero unless the window is active and the mouse exists.
void read_mouse();

// Volume 0..10 in hundredths of a decibel.
extern const int32_t VOLUME_TABLE[11];
// Sets the sound level from the configured volume.
void apply_volume();

// Windowed: while active, the cursor is re-centred and hidden; while
// inactive it is shown.
void update_cursor_capture();

// The window became active (1) or inactive (0), by activation or minimising.
void set_app_active(int active);
