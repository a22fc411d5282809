#pragma once
#include <cstdint>

struct Sprite;

// 3-D helpers of the current camera and bound frame.

// A depth-tested square of at least one pixel around the point, radius
// world units wide; the colour's top byte is a shade (0x7F normal, up to
// 0xFF brighter): each channel x shade / 127, at most 255, faded by the
// horizontal distance like the world. Writes the depth buffer.
void draw_point_3d(float x, float y, float z, float radius, uint32_t color);

// The screen rectangle of a square of half-size 1.5 facing the camera
// around the point; all four -1 when the point is less than 1 unit in front
// of the camera (or the camera or point is unusable).
void project_square(float x, float y, float z, int32_t* left, int32_t* top, int32_t* right, int32_t* bottom);

// The twelve edges of the unit cell (x, y, z)..(x + 1, y + 1, z + 1) in
// colour (0x00RRGGBB), one pixel wide, clipped to the frame; hidden where
// the world's depth is clearly nearer, so the edges lying on a surface
// still show. Does not write the depth buffer.
void draw_cell_box(uint32_t color, int32_t x, int32_t y, int32_t z);

// 0 when the sprite's model box lies wholly outside the view (behind the
// camera or beyond a side of the bound frame), or for no model; else 1.
int32_t is_sprite_visible(const Sprite* sprite);
