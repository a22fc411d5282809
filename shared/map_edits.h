#pragma once
#include <cstdint>

// The four edit shapes, run identically by both programs.
constexpr int32_t EDITABLE_DEPTH = 62;  // layers 62 and 63 hold the water

void build_block(int32_t x, int32_t y, int32_t z, uint32_t color);
void destroy_block(int32_t x, int32_t y, int32_t z);
void destroy_block_column(int32_t x, int32_t y, int32_t z);
void destroy_block_cube(int32_t x, int32_t y, int32_t z);

// Colour rules the engine calls during finish_column_edits.
uint32_t get_earth_color(int32_t* x, int32_t* y, int32_t* z);
uint32_t get_block_color(int32_t* x, int32_t* y, int32_t* z);

// The colour build_block stores for get_block_color, and its seed.
extern uint32_t current_block_color;
extern uint32_t block_color_seed;
