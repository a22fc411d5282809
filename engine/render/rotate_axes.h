#pragma once

// Turns three axes together, in place, by three angles in radians. With
// the axes a, b, c (for a view: strafe, height, forward; for a model:
// axis_x, axis_y, axis_z):
//   roll  turns a and b about c: a' = a cos - b sin, b' = a sin + b cos
//         (a positive roll turns b towards a; roll = atan2(a.z, b.z) makes a
//         level when b points down);
//   pitch turns c and b about a: c' = c cos + b sin, b' = b cos - c sin
//         (a positive pitch turns c towards b: the view goes down);
//   yaw   turns a and c about b: c' = c cos + a sin, a' = a cos - c sin
//         (a positive yaw turns c towards a: the view goes right).
// They are composed in the order roll, then pitch, then yaw, each turning
// the axes as the previous one left them, into one matrix applied once.
// Non-finite angles leave the axes as they are.
void rotate_axes(float a[3], float b[3], float c[3], float roll, float pitch, float yaw);
