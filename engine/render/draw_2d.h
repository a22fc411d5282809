#pragma once
#include <cstdint>

#include "engine/render/surface.h"

// The frame that the engine's 2-D drawing writes into. The renderer's
// voxsetframebuffer binds the same pixels here, so pictures, lines and small
// text land in the frame bound last. Nothing is drawn while no frame is bound.
extern Surface draw_target;

void set_draw_target(uint32_t* pixels, int pitch, int width, int height);

// Draws a picture of 0xAARRGGBB pixels (pitch in bytes). The picture's
// reference point (ref_x, ref_y) lands on the screen point (screen_x,
// screen_y), and the picture is scaled by zoom_x, zoom_y; all six are 16.16
// fixed point. Tint 0 copies the pixels as they are, alpha ignored; any other
// tint multiplies each channel by the tint's channel / 255 and blends by the
// picture's alpha times the tint's alpha / 255 (0xFFFFFFFF draws the picture
// unchanged, alpha honoured). Clipped to the frame.
void draw_image(const uint32_t* picture, int pitch, int width, int height,
                int32_t ref_x, int32_t ref_y, int32_t screen_x, int32_t screen_y,
                int32_t zoom_x, int32_t zoom_y, uint32_t tint);

// A one-pixel line between two pixel positions, both ends included, in the
// colour's low 24 bits. Clipped to the frame.
void draw_line_2d(int x0, int y0, int x1, int y1, uint32_t color);

// Copies a width x height block of pixels (src_pitch in bytes) to (x, y) on
// the surface, leaving out pure black (the transparent colour key); clipped
// to the surface. The bitmap and font blits go through here.
void blit_color_keyed(const Surface& surface, const uint32_t* source, int src_pitch, int width,
                      int height, int x, int y);
