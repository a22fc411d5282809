/*
 * Vector arithmetic for distances, angles, aiming and rotation. The functions keep no state of
 * their own; spin_by_frame_time alone depends on something besides its arguments, the shared
 * frame_time.
 */
#include "shared/geometry.h"

#include <cmath>

#include "shared/clock.h"

float get_distance(float x1, float y1, float z1, float x2, float y2, float z2)
{
    float dx = x2 - x1;
    float dy = y2 - y1;
    float dz = z2 - z1;
    return sqrtf(dx * dx + dy * dy + dz * dz);
}

float get_angle_between(float x1, float y1, float x2, float y2)
{
    return atan2f(y2, x2) - atan2f(y1, x1);
}

static float dot3(const float a[3], const float b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

int test_aim_cone(const float eye[3], const float forward[3], const float strafe[3],
                  const float height[3], float x, float y, float z, float r)
{
    const float d[3] = {x - eye[0], y - eye[1], z - eye[2]};
    // Dividing by the depth along forward also scales r: depth 10, offset 1 and r = 2 give s = 0.1
    // and w = 0.2, a hit. Behind the eye w is negative, and the paired tests cannot both hold.
    float q = 1.0f / dot3(d, forward);
    float s = q * dot3(d, strafe);
    float h = q * dot3(d, height);
    float w = q * r;
    return s - w < 0.0f && s + w > 0.0f && h - w < 0.0f && h + w > 0.0f;
}

void spin_by_frame_time(const float axis[3], float vector[3])
{
    float length = sqrtf(dot3(axis, axis));
    if (length == 0.0f)
        return;
    float nx = axis[0] / length;
    float ny = axis[1] / length;
    float nz = axis[2] / length;
    float angle = (float)frame_time;
    float c = cosf(angle);
    float s = sinf(angle);
    float t = 1.0f - c;
    // The old components are copied because each output line needs all three. With the axis along
    // z, (1, 0, 0) becomes (c, s, 0).
    float vx = vector[0];
    float vy = vector[1];
    float vz = vector[2];
    vector[0] = (c + t * nx * nx) * vx + (t * nx * ny - s * nz) * vy + (t * nx * nz + s * ny) * vz;
    vector[1] = (t * nx * ny + s * nz) * vx + (c + t * ny * ny) * vy + (t * ny * nz - s * nx) * vz;
    vector[2] = (t * nx * nz - s * ny) * vx + (t * ny * nz + s * nx) * vy + (c + t * nz * nz) * vz;
}

int exceeds_axis_distance(const float a[3], const float b[3], float r)
{
    return fabsf(a[0] - b[0]) > r || fabsf(a[1] - b[1]) > r || fabsf(a[2] - b[2]) > r;
}
