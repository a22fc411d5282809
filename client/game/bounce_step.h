#pragma once
#include <cstdint>

// One step of a body that falls and bounces off the map: debris and
// particles move by it.

// The map cell of a coordinate: its floor, held inside the int range so
// that any finite value has a cell.
int32_t get_cell(float coordinate);

// Gravity and one frame of flight; into a solid cell the body stays where
// it was, reverses the first of its z, x and y velocities whose cell
// changed and loses half its speed. Returns 1 when it bounced.
int move_bouncing(float position[3], float velocity[3]);
