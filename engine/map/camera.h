#pragma once

// The camera of the current frame. The renderer's set_camera writes it; the
// map services read it (relighting near the view).
extern float camera_pos[3];
extern float camera_forward[3];
