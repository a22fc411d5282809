#pragma once
#include <cstdint>

constexpr int TEXT_6X8_WIDTH = 6;
constexpr int TEXT_6X8_HEIGHT = 8;

// Small text in the engine's built-in font: each character takes a 6 x 8
// cell, its set pixels written in the colour's low 24 bits into the frame of
// draw_target, clipped to it. Characters without a glyph leave their cell
// empty. y is the top of the line.
void draw_text_6x8(int x, int y, uint32_t color, const char* text);

// Row bits of one glyph: bit 5 is the leftmost of its six columns.
const uint8_t* get_glyph_6x8(unsigned char character);
