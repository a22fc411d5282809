#include "engine/render/draw_sprite.h"

#include "engine/map/sprite.h"
#include "engine/render/render_target.h"
#include "engine/render/sprite_view.h"
#include "engine/render/view_state.h"

#include <algorithm>
#include <cmath>

namespace {

// Voxels smaller than this many pixels are drawn as one square each.
constexpr double SPLAT_PIXELS = 2.0;

struct Point2 {
    double x, y;
};

// Fills a convex quad of screen points whose depth follows the plane
// 1 / z = a x + b y + c; only nearer pixels are written.
void fill_face(const FrameTarget& f, const Point2 p[4], double a, double b, double c, uint32_t color)
{
    double y_lo = std::min({p[0].y, p[1].y, p[2].y, p[3].y}), y_hi = std::max({p[0].y, p[1].y, p[2].y, p[3].y});
    int32_t row0 = std::max(0, ceil_to_int(std::max(y_lo, -1.0))), row1 = std::min(f.height - 1, floor_to_int(std::min(y_hi, (double)f.height)));
    for (int32_t y = row0; y <= row1; y++) {
        double x_lo = INFINITY, x_hi = -INFINITY;
        for (int e = 0; e < 4; e++) {
            // Each edge is evaluated from its upper end, the same way for the
            // two faces that share it, so no pixel falls between them.
            Point2 u = p[e], v = p[(e + 1) & 3];
            if (u.y > v.y || (u.y == v.y && u.x > v.x))
                std::swap(u, v);
            if (y < u.y || y > v.y)
                continue;
            double x = v.y > u.y ? u.x + (y - u.y) * (v.x - u.x) / (v.y - u.y) : u.x;
            x_lo = std::min({x_lo, x, v.y > u.y ? x : v.x});
            x_hi = std::max({x_hi, x, v.y > u.y ? x : v.x});
        }
        if (!(x_lo <= x_hi))
            continue;
        int32_t col0 = std::max(0, ceil_to_int(std::max(x_lo - 1e-4, -1.0)));
        int32_t col1 = std::min(f.width - 1, floor_to_int(std::min(x_hi + 1e-4, (double)f.width)));
        uint32_t* row = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(f.pixels) + (size_t)y * f.pitch);
        float* depth = f.depth + (size_t)y * f.width;
        double inv = a * col0 + b * y + c;
        for (int32_t x = col0; x <= col1; x++, inv += a) {
            if (!(inv > 0.0))
                continue;
            float z = (float)(1.0 / inv);
            if (z < depth[x]) {
                depth[x] = z;
                row[x] = color;
            }
        }
    }
}

// rgb scaled per channel by the face's factors (1/65536 each), at most 255.
inline uint32_t scale_rgb(uint32_t rgb, const uint32_t scale[3])
{
    uint32_t out = 0;
    for (int c = 0; c < 3; c++) {
        uint64_t v = (uint64_t)(rgb >> (16 - 8 * c) & 255) * scale[c] >> 16;
        out |= (uint32_t)std::min<uint64_t>(v, 255) << (16 - 8 * c);
    }
    return out;
}

// Colour factors of the six faces (sides as in hidden_faces: -x, +x, -y,
// +y, -z, +z), in 1/65536: tint / 127, the side's brightness and the light.
void get_face_scales(const Sprite& sprite, const float* light, uint32_t face_scale[6][3])
{
    double lx = 0, ly = 0, lz = 0;
    bool lit = light && are_finite(light, 3);
    if (lit) {
        double len = std::sqrt((double)light[0] * light[0] + (double)light[1] * light[1] + (double)light[2] * light[2]);
        lit = len > 0.0;
        if (lit) {
            lx = light[0] / len;
            ly = light[1] / len;
            lz = light[2] / len;
        }
    }
    const float* axes[3] = {sprite.axis_x, sprite.axis_y, sprite.axis_z};
    for (int side = 0; side < 6; side++) {
        const float* axis = axes[side / 2];
        double sign = side & 1 ? 1.0 : -1.0;
        double len = std::sqrt((double)axis[0] * axis[0] + (double)axis[1] * axis[1] + (double)axis[2] * axis[2]);
        double n[3] = {sign * axis[0] / len, sign * axis[1] / len, sign * axis[2] / len};
        // Brightness of the sides the normal leans to, in the face order of
        // set_render_shifts (a face looking to -x is entered by rays
        // moving +x).
        double bright = 0.0;
        for (int k = 0; k < 3; k++)
            bright += n[k] * n[k] * face_brightness[2 * k + (n[k] > 0.0 ? 1 : 0)] / 256.0;
        if (lit)
            bright *= 0.6 + 0.4 * std::max(0.0, -(n[0] * lx + n[1] * ly + n[2] * lz));
        for (int c = 0; c < 3; c++) {
            uint32_t tint = sprite_tint >> (16 - 8 * c) & 255;
            // Rounded up: with no shading, c x tint / 127 comes out exactly
            // (the excess stays below the gap to the next whole number).
            face_scale[side][c] = (uint32_t)std::ceil(tint * 65536.0 / 127.0 * bright);
        }
    }
}

// Per face: the camera-space normal pointing out of the voxel.
void get_face_normals(const SpriteView& v, double normal[6][3])
{
    const double* cam_axes[3] = {v.axis[0], v.axis[1], v.axis[2]};
    for (int k = 0; k < 3; k++) {
        const double* u = cam_axes[(k + 1) % 3];
        const double* w = cam_axes[(k + 2) % 3];
        double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
        double d = n[0] * cam_axes[k][0] + n[1] * cam_axes[k][1] + n[2] * cam_axes[k][2];
        double s = d < 0.0 ? -1.0 : 1.0;
        for (int i = 0; i < 3; i++) {
            normal[2 * k + 1][i] = s * n[i];
            normal[2 * k][i] = -s * n[i];
        }
    }
}

// The face a small voxel shows most: the side facing the camera most.
int32_t choose_splat_side(const SpriteView& v, const Kv6Model& m, const double normal[6][3])
{
    int32_t splat_side = 0;
    double best = -INFINITY;
    double centre[3];
    for (int i = 0; i < 3; i++)
        centre[i] = v.origin[i] + 0.5 * (m.size_x * v.axis[0][i] + m.size_y * v.axis[1][i] + m.size_z * v.axis[2][i]);
    for (int side = 0; side < 6; side++) {
        const double* n = normal[side];
        double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        double facing = -(n[0] * centre[0] + n[1] * centre[1] + n[2] * centre[2]) / len;
        if (facing > best) {
            best = facing;
            splat_side = side;
        }
    }
    return splat_side;
}

// The longest of the three axes in camera space: a voxel's size.
double get_voxel_size(const SpriteView& v)
{
    double voxel_size = 0.0;
    for (int k = 0; k < 3; k++)
        voxel_size = std::max(voxel_size, std::sqrt(v.axis[k][0] * v.axis[k][0] + v.axis[k][1] * v.axis[k][1] +
                                                    v.axis[k][2] * v.axis[k][2]));
    return voxel_size;
}

// What every voxel of one draw_sprite call shares.
struct SpriteDraw {
    const FrameTarget* f;
    const SpriteView* v;
    uint32_t face_scale[6][3];
    double normal[6][3];
    int32_t splat_side;
    double voxel_size;
    int32_t fog_weight;
    uint32_t fog_rgb;
    double cx, cy, focal;
};

// The sides of a voxel that face the camera (the camera lies beyond that
// face's plane) and that no neighbour covers, as hidden_faces bits.
int32_t get_visible_sides(const SpriteView& v, const Kv6Voxel& voxel)
{
    const double i = voxel.x, j = voxel.y, k = voxel.z;
    int32_t sides = 0;
    sides |= v.eye[0] < i ? 1 : v.eye[0] > i + 1 ? 2 : 0;
    sides |= v.eye[1] < j ? 4 : v.eye[1] > j + 1 ? 8 : 0;
    sides |= v.eye[2] < k ? 16 : v.eye[2] > k + 1 ? 32 : 0;
    return sides & ~voxel.hidden_faces;
}

uint32_t get_face_color(const SpriteDraw& d, uint32_t rgb, int32_t side)
{
    uint32_t color = scale_rgb(rgb, d.face_scale[side]);
    if (d.fog_weight)
        color = blend_fog(color, d.fog_rgb, d.fog_weight);
    return color;
}

// One face of a voxel, projected corner by corner; nothing when a corner
// lies behind the near plane.
void draw_voxel_face(const SpriteDraw& d, const Kv6Voxel& voxel, uint32_t rgb, int32_t side)
{
    const SpriteView& v = *d.v;
    const double cx = d.cx, cy = d.cy, focal = d.focal;
    // The face's corners: the cell's corners on that side, in order around
    // the face.
    const int axis = side / 2;
    const double at = (side & 1) ? 1.0 : 0.0;
    const int u = (axis + 1) % 3, w = (axis + 2) % 3;
    static const double around[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    Point2 screen[4];
    double corner0[3];
    for (int q = 0; q < 4; q++) {
        double cell[3] = {(double)voxel.x, (double)voxel.y, (double)voxel.z};
        cell[axis] += at;
        cell[u] += around[q][0];
        cell[w] += around[q][1];
        double p[3];
        for (int c = 0; c < 3; c++)
            p[c] = v.origin[c] + cell[0] * v.axis[0][c] + cell[1] * v.axis[1][c] + cell[2] * v.axis[2][c];
        if (!(p[2] > NEAR_DEPTH))
            return;
        if (q == 0)
            for (int c = 0; c < 3; c++)
                corner0[c] = p[c];
        screen[q] = {cx + focal * p[0] / p[2], cy + focal * p[1] / p[2]};
    }
    // 1 / depth along the pixel rays is affine on the face's plane.
    const double* n = d.normal[side];
    double dist = n[0] * corner0[0] + n[1] * corner0[1] + n[2] * corner0[2];
    if (dist == 0.0)
        return;
    double a = n[0] / (focal * dist), b = n[1] / (focal * dist);
    double c0 = (n[2] - n[0] * cx / focal - n[1] * cy / focal) / dist;
    fill_face(*d.f, screen, a, b, c0, get_face_color(d, rgb, side));
}

// A voxel: one square when it is small on screen, else its visible faces.
void draw_voxel(const SpriteDraw& d, const Kv6Voxel& voxel)
{
    const SpriteView& v = *d.v;
    const int32_t sides = get_visible_sides(v, voxel);
    if (!sides)
        return;
    const double i = voxel.x, j = voxel.y, k = voxel.z;
    double centre[3];
    for (int c = 0; c < 3; c++)
        centre[c] = v.origin[c] + (i + 0.5) * v.axis[0][c] + (j + 0.5) * v.axis[1][c] + (k + 0.5) * v.axis[2][c];
    if (!(centre[2] > NEAR_DEPTH))
        return;
    const double pixels = d.focal * d.voxel_size / centre[2];
    const uint32_t rgb = voxel.color & 0xFFFFFF;
    if (pixels < SPLAT_PIXELS) {
        fill_depth_square(*d.f, d.cx + d.focal * centre[0] / centre[2], d.cy + d.focal * centre[1] / centre[2],
                          0.6 * pixels, (float)centre[2], get_face_color(d, rgb, d.splat_side));
        return;
    }
    for (int side = 0; side < 6; side++)
        if (sides >> side & 1)
            draw_voxel_face(d, voxel, rgb, side);
}

}  // namespace

void draw_sprite(const Sprite* sprite, int32_t fog, const float* light)
{
    const FrameTarget* target = get_frame_target();
    SpriteView v;
    if (!target || !sprite || !sprite->model || !place_sprite_view(*sprite, &v))
        return;
    const Kv6Model& m = *sprite->model;
    if (!is_sprite_view_visible(v, target->width, target->height))
        return;
    SpriteDraw d;
    d.f = target;
    d.v = &v;
    get_face_scales(*sprite, light, d.face_scale);
    d.fog_weight = fog ? get_fog_weight(v.horizontal_distance) : 0;
    d.fog_rgb = get_fog_rgb();
    get_face_normals(v, d.normal);
    d.splat_side = choose_splat_side(v, m, d.normal);
    d.voxel_size = get_voxel_size(v);
    d.cx = view_camera.cx;
    d.cy = view_camera.cy;
    d.focal = view_camera.focal;
    for (const Kv6Voxel& voxel : m.voxels)
        draw_voxel(d, voxel);
}
