#pragma once
// Shared between the platform files only; nothing outside engine/platform
// includes it, so SDL stays out of the rest of the program.
#include <SDL.h>

extern SDL_Window* sdl_window;

// Set-1 scan code (extended keys with 0x80) of an SDL key position, 0 when
// the key has none; and back.
int dik_from_sdl_scancode(SDL_Scancode scancode);
SDL_Scancode sdl_scancode_from_dik(int dik);

// Fed by dispatch_messages.
void record_key_event(int dik, int down);
void release_held_keys();
void record_mouse_move(int dx, int dy);
void record_mouse_wheel(int delta);
void record_mouse_button(int button, int down);
void lose_mouse_input();
void discard_warp_motion(SDL_Event& event);

// The screen no longer shows the frame last presented (the window was
// uncovered, resized or restored): the next present_frame draws it again.
void forget_shown_frame();
