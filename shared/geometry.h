#pragma once

// Small vector helpers of the game rules; all in single precision, so both
// programs get the same numbers to the bit.

inline void set_vector(float v[3], float x, float y, float z)
{
    v[0] = x;
    v[1] = y;
    v[2] = z;
}

float get_distance(float x1, float y1, float z1, float x2, float y2, float z2);

// Signed angle in radians from the direction (x1, y1) to (x2, y2); not wrapped
// into -pi..pi.
float get_angle_between(float x1, float y1, float x2, float y2);

// 1 when (x, y, z) lies in front of the eye and within r of the line of sight
// both along strafe and along height (a square tube), else 0. A point at or
// beside the eye gives a NaN or infinite quotient and fails.
int test_aim_cone(const float eye[3], const float forward[3], const float strafe[3],
                  const float height[3], float x, float y, float z, float r);

// Rotates vector in place about axis by frame_time radians (right-handed);
// a zero axis leaves it unchanged.
void spin_by_frame_time(const float axis[3], float vector[3]);

// 1 when a and b differ by more than r on any axis.
int exceeds_axis_distance(const float a[3], const float b[3], float r);
