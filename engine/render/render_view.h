#pragma once
#include <cstdint>

// The camera for render_view and every 3-D drawing call after it. A point p
// goes to the screen at (cx + focal * (d . right) / z, cy + focal * (d . down) / z)
// with d = p - pos and z = d . forward, its depth. The axes should be
// orthonormal (right x down = forward); they are made so, keeping
// forward's direction and the caller's handedness. Any roll, any position,
// inside or outside the map. A camera with a non-finite value or with
// dependent axes draws nothing until a good one is set.
void set_camera(const float pos[3], const float right[3], const float down[3], const float forward[3], float cx,
                float cy, float focal);

// Draws the map into the bound frame and fills the depth buffer: each pixel
// shows the first solid voxel along its ray within 128 units horizontally,
// its colour times its shade / 127 and the face brightness of
// set_render_shifts, faded into fog_color by horizontal distance; where
// nothing is hit, exactly fog_color and depth +infinity. Outside the map is
// empty. The frame is split among worker threads (made on the first call,
// asleep between calls) whose work starts in this call and has finished
// when it returns; they only read the map, and each writes its own share of
// the frame. The frame is the same for any number of threads. Without a
// bound frame nothing happens; with an unusable camera the frame is all
// fog.
void render_view();
