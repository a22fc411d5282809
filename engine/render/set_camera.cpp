/*
 * Checks a caller's camera, makes its axes orthonormal in double precision and publishes the
 * result in the shared view_camera. The valid flag is cleared first and set only once every check
 * has passed, so a refused call leaves no usable camera, not the previous one.
 */
#include "engine/render/render_view.h"

#include "engine/map/camera.h"
#include "engine/render/view_state.h"

#include <cmath>
#include <initializer_list>

RenderCamera view_camera;

static double dot3(const double a[3], const double b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Removes from v its parts along the unit vectors given and normalises it;
// false when nothing of it is left.
static bool orthonormalise(double v[3], const double* a, const double* b)
{
    for (const double* u : {a, b}) {
        if (!u)
            continue;
        double k = dot3(v, u);
        for (int i = 0; i < 3; i++)
            v[i] -= k * u[i];
    }
    double len = std::sqrt(dot3(v, v));
    // Written as a negation so that a NaN length fails too; a vector parallel to an earlier axis
    // is left with almost no length and is refused.
    if (!(len > 1e-6) || !std::isfinite(len))
        return false;
    for (int i = 0; i < 3; i++)
        v[i] /= len;
    return true;
}

void set_camera(const float pos[3], const float right[3], const float down[3], const float forward[3], float cx,
                float cy, float focal)
{
    RenderCamera& c = view_camera;
    c.valid = 0;
    if (!pos || !right || !down || !forward)
        return;
    if (!are_finite(pos, 3) || !are_finite(right, 3) || !are_finite(down, 3) || !are_finite(forward, 3) ||
        !std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(focal) || !(focal > 0.0f) ||
        std::fabs(cx) > 1e6f || std::fabs(cy) > 1e6f || focal > 1e6f)
        return;
    for (int i = 0; i < 3; i++) {
        c.pos[i] = pos[i];
        c.forward[i] = forward[i];
        c.right[i] = right[i];
        c.down[i] = down[i];
    }
    // The order matters: forward keeps its direction, right loses its part along forward, and down
    // its parts along both. With forward (0, 1, 0) and right (1, 1, 0), right becomes (1, 0, 0).
    if (!orthonormalise(c.forward, nullptr, nullptr) || !orthonormalise(c.right, c.forward, nullptr) ||
        !orthonormalise(c.down, c.forward, c.right))
        return;
    c.cx = cx;
    c.cy = cy;
    c.focal = focal;
    c.valid = 1;
    for (int i = 0; i < 3; i++) {
        camera_pos[i] = pos[i];
        camera_forward[i] = (float)c.forward[i];
    }
}
