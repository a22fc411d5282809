#pragma once
// TEMPORARY: replaced by the renderer's headers at merge
#include <cstdint>

#include "engine/map/sprite.h"

extern uint16_t fog_color[4];
extern uint32_t sprite_tint;
extern int32_t render_step;

int32_t init_voxel_engine();
void set_render_shifts(int32_t plus_x, int32_t minus_x, int32_t plus_y, int32_t minus_y, int32_t top,
                       int32_t bottom);
int32_t voxsetframebuffer(uint32_t* pixels, int32_t pitch, int32_t width, int32_t height);
void free_zbuffer();
void set_camera(const float pos[3], const float right[3], const float down[3], const float forward[3], float cx,
                float cy, float focal);
void render_view();
void draw_sprite(const Sprite* sprite, int32_t fog, const float* light);
void rotate_axes(Sprite* sprite, float a0, float a1, float a2);

// A model from a kv6 file; null when the file cannot be opened or is not a
// well-formed model.
Kv6Model* loadkv6(const char* file_name);

// Sizes of the body-part models: head, torso, crouched torso, arms, leg,
// crouched leg.
struct BodyPartSize {
    int32_t x, y, z;
};
constexpr int BODY_PART_COUNT = 6;
extern const BodyPartSize BODY_PART_SIZES[BODY_PART_COUNT];
