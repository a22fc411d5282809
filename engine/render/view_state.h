#pragma once
#include <cstdint>

// State shared by the renderer's own files: the camera of set_camera, the
// face shading of set_render_shifts, the fog curve and the colour rules.

constexpr double VIEW_DISTANCE = 128.0;  // horizontal; full fog there
constexpr float NEAR_DEPTH = 0.001f;     // nearer points are not drawn

// The camera with its axes made orthonormal (the caller's handedness
// kept). valid is 0 until a camera with finite values and independent axes
// was set; then nothing 3-D is drawn.
struct RenderCamera {
    int32_t valid;
    double pos[3];
    double right[3], down[3], forward[3];
    double cx, cy, focal;
};

extern RenderCamera view_camera;

// Brightness of each face side in 1/256 (256 = unchanged), from
// set_render_shifts, in its face order.
extern int32_t face_brightness[6];

// floor for values well inside the int32 range; the library floor is a
// call on the baseline instruction set.
inline int32_t floor_to_int(double v)
{
    int32_t i = (int32_t)v;
    return i - (v < (double)i);
}

inline int32_t ceil_to_int(double v)
{
    return -floor_to_int(-v);
}

// Camera coordinates (x right, y down, z forward = the depth) of a world point.
inline void to_camera(const double p[3], double out[3])
{
    const RenderCamera& c = view_camera;
    double d0 = p[0] - c.pos[0], d1 = p[1] - c.pos[1], d2 = p[2] - c.pos[2];
    out[0] = d0 * c.right[0] + d1 * c.right[1] + d2 * c.right[2];
    out[1] = d0 * c.down[0] + d1 * c.down[1] + d2 * c.down[2];
    out[2] = d0 * c.forward[0] + d1 * c.forward[1] + d2 * c.forward[2];
}

// Fog weight 0..256 for a horizontal distance: (d / 128)^2, 256 from 128 on.
int32_t get_fog_weight(double horizontal_distance);

// The fog colour as 0x00RRGGBB.
uint32_t get_fog_rgb();

// c + (fog - c) * weight / 256 per channel.
inline uint32_t blend_fog(uint32_t rgb, uint32_t fog, int32_t weight)
{
    if (weight <= 0)
        return rgb;
    if (weight >= 256)
        return fog;
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        int32_t c = (int32_t)(rgb >> shift & 255), f = (int32_t)(fog >> shift & 255);
        out |= (uint32_t)(c + ((f - c) * weight >> 8)) << shift;
    }
    return out;
}

// A map voxel's colour word (blue, green, red, shade) as drawn on a face of
// the given side: each channel x shade / 127 x brightness / 256, at most 255.
inline uint32_t shade_voxel_color(uint32_t word, int32_t face)
{
    uint32_t scale = (word >> 24) * (uint32_t)face_brightness[face];  // / (127 * 256)
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        uint32_t c = (word >> shift & 255) * scale / (127u * 256u);
        out |= (c > 255 ? 255u : c) << shift;
    }
    return out;
}

struct FrameTarget;

// A depth-tested square of pixels of half-size half around (sx, sy), at
// least the nearest pixel, clipped to the frame; writes the depth.
void fill_depth_square(const FrameTarget& f, double sx, double sy, double half, float depth, uint32_t color);

// The camera's horizontal distance to a world point.
double get_horizontal_distance(const double p[3]);

// 1 when every value is finite.
bool are_finite(const float* v, int count);
