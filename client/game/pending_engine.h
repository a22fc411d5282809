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
void rotate_axes(float a[3], float b[3], float c[3], float roll, float pitch, float yaw);

// A model from a kv6 file; null when the file cannot be opened or is not a
// well-formed model.
Kv6Model* loadkv6(const char* file_name);

// Sizes of the body-part models, in the order they are checked.
enum BodyPart { BODY_HEAD, BODY_TORSO, BODY_TORSO_CROUCHED, BODY_ARMS, BODY_LEG, BODY_LEG_CROUCHED, BODY_PART_COUNT };
struct BodyPartSize {
    const char* name;
    int32_t size_x, size_y, size_z;
    float pivot_x, pivot_y, pivot_z;
};
inline constexpr BodyPartSize body_part_sizes[BODY_PART_COUNT] = {
    {"PLAYERHEAD", 6, 6, 6, 3.0f, 3.0f, 6.0f},   {"PLAYERTORSO", 8, 4, 8, 4.0f, 2.0f, 0.0f},
    {"PLAYERTORSOC", 8, 6, 6, 4.0f, 3.0f, 0.0f}, {"PLAYERARMS", 10, 11, 3, 5.0f, 1.5f, 1.5f},
    {"PLAYERLEG", 3, 3, 12, 1.5f, 1.5f, 0.5f},   {"PLAYERLEGC", 3, 6, 7, 1.5f, 3.0f, 0.5f},
};
