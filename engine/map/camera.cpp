/*
 * Holds the shared camera, facing straight down the map until set.
 */
#include "engine/map/camera.h"

float camera_pos[3];
float camera_forward[3] = {0.0f, 0.0f, 1.0f};
