#pragma once
#include <cstdint>

struct Sprite;

// Draws a sprite's model into the bound frame with the current camera.
// Voxel (i, j, k) fills the cell spanned by the three axes from
// position + (i - pivot_x) axis_x + (j - pivot_y) axis_y + (k - pivot_z) axis_z,
// so the model's box is [-pivot, size - pivot] in model units, the box that
// hit_sprite_box tests. Each visible face is depth-tested against the depth
// buffer and writes it, so models hide and are hidden by the world and each
// other, from depths of 0.001 on. Colour: each channel times sprite_tint's
// channel / 127 (at most 255), times the face brightness of
// set_render_shifts for the side the face looks to; with light (a
// direction in the same frame as the axes, any length) faces turned towards
// where it comes from are brighter. fog 1 fades the model into fog_color by
// the horizontal distance of its position, as the world; 0 never. Nothing
// is drawn for a null sprite or model, non-finite values, flat axes, or
// without a bound frame and a usable camera.
void draw_sprite(const Sprite* sprite, int32_t fog, const float* light);
