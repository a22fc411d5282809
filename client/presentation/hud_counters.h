#pragma once
#include <cstdint>

// A two-colour bar across the lower part of the screen: the background, then
// the fill for the fraction (0..1) from the same left edge. Colours are
// 0xAARRGGBB tints. Draws into the frame bound last.
void draw_progress_bar(float fraction, uint32_t fill_color, uint32_t background_color);
