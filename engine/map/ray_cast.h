#pragma once
#include <cstdint>

struct Sprite;

// Faces a ray enters: 2 x axis + (1 when it moved towards minus): 0 moving
// +x, 1 moving -x, 2 +y, 3 -y, 4 +z (down), 5 -z (up).
struct RayHit {
    int32_t hit;       // 1 when a solid voxel was hit
    int32_t cell[3];   // the hit voxel; with no hit, the cell the walk ended in
    int32_t front[3];  // cast_ray_front_cell: the open cell before the face
    uint32_t color;    // the hit voxel's colour word (get_voxel_color)
    int32_t face;      // 0..5, -1 with no hit
};

// Walks the cells along the ray from start to the first solid voxel, with
// no length limit. No hit when the ray starts inside solid (cell = the start
// cell), leaves x or y 0..511 or rises above z 0 (cell = the first cell
// outside), has a zero or non-finite direction or start, or walks more cells
// than any path through the map needs. Layer 63 is solid. Returns hit.
int cast_ray(const float direction[3], const float start[3], RayHit* out);

// cast_ray, plus the front cell: the hit cell moved one step back across the
// entered face; with no hit, the cell where the walk ended.
int cast_ray_front_cell(const float direction[3], const float start[3], RayHit* out);

// 1 when the ray from start meets the sprite's model box
// [-pivot, size - pivot] (through position and the three axes) at t >= 0,
// with *point the first point inside it; 0 for no model, a flat box or a miss.
int hit_sprite_box(const float direction[3], const Sprite* sprite, float point[3], const float start[3]);
