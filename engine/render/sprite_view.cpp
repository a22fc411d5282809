/*
 * Expresses a sprite's model box in the coordinates of view_camera and tests that box against the
 * screen. place_sprite_view must succeed first, as is_sprite_view_visible builds the box's corners
 * from the origin, axes and size it stored. Both read the current camera, so a view goes stale
 * when the camera changes.
 */
#include "engine/render/sprite_view.h"

#include "engine/map/sprite.h"
#include "engine/render/view_state.h"

#include <cmath>

bool place_sprite_view(const Sprite& sprite, SpriteView* v)
{
    const RenderCamera& c = view_camera;
    const Kv6Model* m = sprite.model;
    if (!c.valid || !m || m->voxels.empty() || m->size_x <= 0 || m->size_y <= 0 || m->size_z <= 0)
        return false;
    const float pivot[3] = {m->pivot_x, m->pivot_y, m->pivot_z};
    if (!are_finite(sprite.position, 3) || !are_finite(sprite.axis_x, 3) || !are_finite(sprite.axis_y, 3) ||
        !are_finite(sprite.axis_z, 3) || !are_finite(pivot, 3))
        return false;
    const float* axes[3] = {sprite.axis_x, sprite.axis_y, sprite.axis_z};
    double pos[3] = {sprite.position[0], sprite.position[1], sprite.position[2]};
    double at[3];
    to_camera(pos, at);
    for (int k = 0; k < 3; k++) {
        const float* a = axes[k];
        for (int r = 0; r < 3; r++) {
            const double* cam_axis = r == 0 ? c.right : r == 1 ? c.down : c.forward;
            v->axis[k][r] = a[0] * cam_axis[0] + a[1] * cam_axis[1] + a[2] * cam_axis[2];
        }
    }
    // The sprite's position is where the model's pivot lands, so the corner lies back from it by
    // the pivot along each axis. With at[0] = 10, a pivot of (2, 0, 0) and axis[0][0] = 0.5,
    // origin[0] is 9.
    for (int r = 0; r < 3; r++)
        v->origin[r] = at[r] - pivot[0] * v->axis[0][r] - pivot[1] * v->axis[1][r] - pivot[2] * v->axis[2][r];
    // The camera (0, 0, 0) in model units: solve A u = -origin, A's columns
    // being the axes.
    const double(*a)[3] = v->axis;
    double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[1][0] * (a[0][1] * a[2][2] - a[0][2] * a[2][1]) +
                 a[2][0] * (a[0][1] * a[1][2] - a[0][2] * a[1][1]);
    // A determinant of almost 0 means the axes lie in one plane and the system has no single
    // solution. By now *v is partly written, so its contents count only when the result is true.
    if (!std::isfinite(det) || std::fabs(det) < 1e-30)
        return false;
    const double b[3] = {-v->origin[0], -v->origin[1], -v->origin[2]};
    // Cramer's rule, replacing one axis at a time by b.
    for (int k = 0; k < 3; k++) {
        double col[3][3];
        for (int q = 0; q < 3; q++)
            for (int r = 0; r < 3; r++)
                col[q][r] = q == k ? b[r] : a[q][r];
        double d = col[0][0] * (col[1][1] * col[2][2] - col[1][2] * col[2][1]) -
                   col[1][0] * (col[0][1] * col[2][2] - col[0][2] * col[2][1]) +
                   col[2][0] * (col[0][1] * col[1][2] - col[0][2] * col[1][1]);
        v->eye[k] = d / det;
    }
    v->size[0] = m->size_x;
    v->size[1] = m->size_y;
    v->size[2] = m->size_z;
    v->horizontal_distance = get_horizontal_distance(pos);
    return std::isfinite(v->eye[0]) && std::isfinite(v->eye[1]) && std::isfinite(v->eye[2]);
}

bool is_sprite_view_visible(const SpriteView& v, int32_t width, int32_t height)
{
    const RenderCamera& c = view_camera;
    // Outside a plane: near, left, right, top, bottom (a point p is inside
    // when its value is positive).
    int32_t outside_all = 31;
    // Each bit of corner picks the near or far end of one axis: corner 5 (binary 101) adds the
    // full size along axes 0 and 2.
    for (int corner = 0; corner < 8; corner++) {
        double p[3];
        for (int r = 0; r < 3; r++) {
            p[r] = v.origin[r];
            for (int k = 0; k < 3; k++)
                if (corner >> k & 1)
                    p[r] += v.size[k] * v.axis[k][r];
        }
        // The projection is multiplied through by depth instead of divided, which avoids dividing
        // by 0 and stays linear for corners behind the camera. The 1.0 terms widen each side by a
        // pixel: the left test asks for a screen x above -1.
        const double values[5] = {
            p[2] - NEAR_DEPTH,
            c.focal * p[0] + (c.cx + 1.0) * p[2],
            (width + 1.0 - c.cx) * p[2] - c.focal * p[0],
            c.focal * p[1] + (c.cy + 1.0) * p[2],
            (height + 1.0 - c.cy) * p[2] - c.focal * p[1],
        };
        int32_t outside = 0;
        for (int q = 0; q < 5; q++)
            if (!(values[q] > 0.0))
                outside |= 1 << q;
        // A bit survives only if all eight corners are outside that same plane. Corners outside
        // different planes leave 0, so a large box around the screen still counts as visible.
        outside_all &= outside;
    }
    return outside_all == 0;
}
