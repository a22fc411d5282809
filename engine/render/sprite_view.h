#pragma once
#include <cstdint>

struct Sprite;

// A sprite seen from the current camera: the corner of its model's voxel
// (0, 0, 0) and its three axes in camera coordinates (x right, y down,
// z = depth), so model point (i, j, k) lies at origin + i axis[0] +
// j axis[1] + k axis[2]; the camera's own position in model units; and the
// horizontal distance from the camera to the sprite's position.
struct SpriteView {
    double origin[3];
    double axis[3][3];
    double eye[3];
    double size[3];
    double horizontal_distance;
};

// false for a sprite without a model, with a non-finite value, an empty
// model, flat axes or no usable camera.
bool place_sprite_view(const Sprite& sprite, SpriteView* view);

// Conservative: false only when the whole model box lies behind the near
// plane or beyond one side of a width x height screen.
bool is_sprite_view_visible(const SpriteView& view, int32_t width, int32_t height);
