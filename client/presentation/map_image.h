#pragma once
#include <cstdint>

// The map from above, one pixel per column (row y at y x 512): the colour
// word of the column's top voxel (shade in the top byte), with a grid line
// every 64 columns in MAP_GRID_COLOR. A snapshot: later edits show only
// after the next build.
constexpr int MAP_IMAGE_SIZE = 512;
constexpr int MAP_GRID_STEP = 64;
constexpr uint32_t MAP_GRID_COLOR = 0xFFCCCCCC;

extern uint32_t map_image[MAP_IMAGE_SIZE * MAP_IMAGE_SIZE];

// Rebuilds map_image from the current map.
void build_map_image();

// The minimap in the top right corner, centred on the local player, and the
// whole map at the centre of the screen, each with the icons of the
// game-mode objects, tracers, teammates and the local player.
void draw_minimap();
void draw_big_map();
