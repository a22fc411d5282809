#pragma once
#include <cstdint>

#include "engine/platform/bitmap_file.h"
#include "engine/render/surface.h"

// Shows the name of a drawing error in a box captioned "Error" ("Unknown
// Error" for a code that is not a drawing error) and ends the message loop
// with code 0. Returns 0.
int report_ddraw_error(uint32_t code);
const char* get_ddraw_error_name(uint32_t code);

// A newly allocated copy of the bitmap's pixels (0x00RRGGBB, rows from the
// top), or null; the caller frees it with free().
uint32_t* read_bitmap_pixels(const Bitmap* bitmap);

float max_of_four(float a, float b, float c, float d);
float min_of_four(float a, float b, float c, float d);

// The bitmap turned clockwise by angle (radians; 0 is upright) and tinted:
// a grey pixel (red = green = blue, not 0) becomes each channel / 255 times
// the tint's channel, white exactly the tint; other pixels stay as they are.
// Pixels outside the turned picture are black, the transparent colour.
// A non-finite or huge angle draws upright. Returns a new pixel buffer
// (free()) of the new size, or null.
uint32_t* make_tinted_bitmap(const Bitmap* bitmap, float angle, uint32_t tint, int* new_width,
                             int* new_height);

// Draws the turned and tinted bitmap onto the surface with black left out,
// its top left at (x, y), or its centre there when centred is 1. Clipped to
// the surface. 0 when the bitmap or the surface is missing, else 1 (also when
// nothing could be drawn, as for a surface without pixels).
int blit_bitmap(const Bitmap* bitmap, Surface* surface, int x, int y, int centred, float angle,
                uint32_t tint);
