/*
 * Projects points, squares and cell edges through view_camera and draws or measures them in screen
 * pixels. World positions go through to_camera, then a divide by depth scaled by the focal length
 * and shifted to the screen centre. draw_point_3d and draw_cell_box need both a bound frame and a
 * valid camera, whereas project_square needs only the camera. draw_cell_box hands its edges to
 * draw_edge_3d, which tests the depth buffer but leaves it unchanged.
 */
#include "engine/render/draw_3d.h"

#include "engine/map/sprite.h"
#include "engine/render/render_target.h"
#include "engine/render/sprite_view.h"
#include "engine/render/view_state.h"

#include <algorithm>
#include <cmath>

void draw_point_3d(float x, float y, float z, float radius, uint32_t color)
{
    const FrameTarget* target = get_frame_target();
    const float in[4] = {x, y, z, radius};
    if (!target || !view_camera.valid || !are_finite(in, 4))
        return;
    const FrameTarget& f = *target;
    const RenderCamera& c = view_camera;
    double p[3] = {x, y, z}, q[3];
    to_camera(p, q);
    // Written as a negated comparison so that a NaN depth is rejected too.
    if (!(q[2] > NEAR_DEPTH))
        return;
    double sx = c.cx + c.focal * q[0] / q[2], sy = c.cy + c.focal * q[1] / q[2];
    double half = std::fabs(radius) * c.focal / q[2];
    // Very near points can project to huge values; the limit keeps them within the range of 32-bit
    // pixel coordinates.
    if (!(std::fabs(sx) < 1e7 && std::fabs(sy) < 1e7 && half < 1e7))
        return;
    uint32_t rgb = 0, shade = color >> 24;
    // A channel of 100 with shade 255 becomes 100 * 255 / 127 = 200, and 200 with shade 254 is cut
    // from 400 to 255. Shading comes before fog, so the fog colour itself is not brightened.
    for (int shift = 0; shift <= 16; shift += 8)
        rgb |= std::min<uint32_t>((color >> shift & 255) * shade / 127, 255) << shift;
    rgb = blend_fog(rgb, get_fog_rgb(), get_fog_weight(get_horizontal_distance(p)));
    fill_depth_square(f, sx, sy, half, (float)q[2], rgb);
}

void project_square(float x, float y, float z, int32_t* left, int32_t* top, int32_t* right, int32_t* bottom)
{
    int32_t out[4] = {-1, -1, -1, -1};
    const float in[3] = {x, y, z};
    if (view_camera.valid && are_finite(in, 3)) {
        const RenderCamera& c = view_camera;
        double p[3] = {x, y, z}, q[3];
        to_camera(p, q);
        if (q[2] >= 1.0) {
            double sx = c.cx + c.focal * q[0] / q[2], sy = c.cy + c.focal * q[1] / q[2];
            double half = 1.5 * c.focal / q[2];
            const double edges[4] = {sx - half, sy - half, sx + half, sy + half};
            // Clamping first keeps the edges within int32_t. With focal 400 and depth 10, half is
            // 60, so a centre at 400 gives 340 and 460.
            for (int i = 0; i < 4; i++)
                out[i] = floor_to_int(std::clamp(edges[i], -1e9, 1e9));
        }
    }
    // Callers may pass null for any side they do not need.
    if (left)
        *left = out[0];
    if (top)
        *top = out[1];
    if (right)
        *right = out[2];
    if (bottom)
        *bottom = out[3];
}

namespace {

// One edge of the cell box: clipped to the near plane, then walked pixel by
// pixel along its longer screen axis.
void draw_edge_3d(const FrameTarget& f, const double a_world[3], const double b_world[3], uint32_t color)
{
    const RenderCamera& c = view_camera;
    double a[3], b[3];
    to_camera(a_world, a);
    to_camera(b_world, b);
    if (a[2] < NEAR_DEPTH && b[2] < NEAR_DEPTH)
        return;
    // Moves the end that is too near along the edge onto the near plane, so the divisions by depth
    // below never meet zero or a negative depth. a and b are local copies.
    if (a[2] < NEAR_DEPTH || b[2] < NEAR_DEPTH) {
        double* near = a[2] < NEAR_DEPTH ? a : b;
        const double* far = near == a ? b : a;
        double t = (NEAR_DEPTH - near[2]) / (far[2] - near[2]);
        for (int i = 0; i < 3; i++)
            near[i] += (far[i] - near[i]) * t;
    }
    double ax = c.cx + c.focal * a[0] / a[2], ay = c.cy + c.focal * a[1] / a[2];
    double bx = c.cx + c.focal * b[0] / b[2], by = c.cy + c.focal * b[1] / b[2];
    double ia = 1.0 / a[2], ib = 1.0 / b[2];
    // Clip the screen segment to the frame, keeping 1 / depth with it.
    double t0 = 0.0, t1 = 1.0;
    const double d[2] = {bx - ax, by - ay}, s[2] = {ax, ay}, hi[2] = {f.width - 1.0, f.height - 1.0};
    for (int k = 0; k < 2; k++) {
        if (d[k] == 0.0) {
            if (s[k] < -0.5 || s[k] > hi[k] + 0.5)
                return;
            continue;
        }
        // Pixel centres sit on whole numbers, so the frame spans -0.5 to size - 0.5. Each axis
        // narrows [t0, t1] to the part of the segment inside that span.
        double u0 = (-0.5 - s[k]) / d[k], u1 = (hi[k] + 0.5 - s[k]) / d[k];
        if (u0 > u1)
            std::swap(u0, u1);
        t0 = std::max(t0, u0);
        t1 = std::min(t1, u1);
    }
    if (t0 > t1)
        return;
    // One step per pixel of the longer screen axis: 20 pixels with half the segment left gives 10
    // steps. The minimum of 1 avoids dividing by zero for an edge seen end on.
    double steps = std::ceil(std::max(std::fabs(d[0]), std::fabs(d[1])) * (t1 - t0));
    steps = std::max(steps, 1.0);
    for (double i = 0; i <= steps; i++) {
        double t = t0 + (t1 - t0) * i / steps;
        int32_t x = floor_to_int(ax + d[0] * t + 0.5), y = floor_to_int(ay + d[1] * t + 0.5);
        // Still needed after clipping, because an end exactly on the far border rounds up to width
        // or height.
        if (x < 0 || y < 0 || x >= f.width || y >= f.height)
            continue;
        // 1 / depth is affine along the screen segment.
        float depth = (float)(1.0 / (ia + (ib - ia) * t));
        float world = f.depth[(size_t)y * f.width + x];
        // The slack lets an edge on a surface win against rounding in the stored depth: at a world
        // depth of 10 it shows up to 10.25.
        if (depth <= world * 1.02f + 0.05f)
            reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(f.pixels) + (size_t)y * f.pitch)[x] = color;
    }
}

}  // namespace

void draw_cell_box(uint32_t color, int32_t x, int32_t y, int32_t z)
{
    const FrameTarget* target = get_frame_target();
    if (!target || !view_camera.valid)
        return;
    color &= 0xFFFFFF;
    for (int axis = 0; axis < 3; axis++)
        for (int corner = 0; corner < 4; corner++) {
            // The edge along axis through the corner given by the other two.
            double a[3] = {(double)x, (double)y, (double)z};
            // For axis 0 and corner 3, u is 1 and w is 2, so the edge runs from (x, y + 1, z + 1)
            // to (x + 1, y + 1, z + 1).
            const int u = (axis + 1) % 3, w = (axis + 2) % 3;
            a[u] += corner & 1;
            a[w] += corner >> 1 & 1;
            double b[3] = {a[0], a[1], a[2]};
            b[axis] += 1.0;
            draw_edge_3d(*target, a, b, color);
        }
}

int32_t is_sprite_visible(const Sprite* sprite)
{
    const FrameTarget* target = get_frame_target();
    SpriteView v;
    if (!sprite || !place_sprite_view(*sprite, &v))
        return 0;
    // Without a bound frame the screen is taken as the camera's centre
    // doubled, the frame the client binds.
    int32_t w = target ? target->width : (int32_t)(2.0 * view_camera.cx);
    int32_t h = target ? target->height : (int32_t)(2.0 * view_camera.cy);
    return is_sprite_view_visible(v, w, h) ? 1 : 0;
}
