#pragma once
#include <cstdint>
#include <vector>

#include "engine/render/surface.h"

// The frame: a width x height block of 0x00RRGGBB pixels in memory that the
// game draws into and present_frame shows through one streaming texture.
// frame_surface is null while there is no frame (before initdirectdraw, or
// when it could make the window's renderer but not the frame); the game then
// runs without drawing. The pixels stay valid from initdirectdraw to
// release_directdraw, locked or not.
extern Surface* frame_surface;
extern int frame_locked;

// 1 when the frame is ready, -1 when only the frame could not be made (the
// game runs without drawing), 0 after the message "initdirectdraw failed:
// 0x%08lx" captioned "ERROR" when the window cannot draw at all. Full screen
// scales the frame to the desktop.
int initdirectdraw(int width, int height, int windowed);
void release_directdraw();

// 1 with the frame's pixels and pitch in bytes (either out pointer may be
// null), 0 when there is no frame.
int lock_frame_buffer(uint32_t** pixels, int* pitch);
void unlock_frame_buffer();
// Shows the frame; one the same as the frame on screen is not sent to the
// display again (what the person sees would not change), unless the window
// was uncovered, moved, resized or restored since.
void present_frame();
// How many frames present_frame has sent to the display.
int get_presented_frame_count();

// Copies the frame as the window's renderer draws it, before it is shown,
// for checks that look at the screen: 1 with the pixels (0x00RRGGBB) and
// their size.
int read_back_frame(std::vector<uint32_t>* pixels, int* width, int* height);
