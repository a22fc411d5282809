#pragma once
#include <cstdint>
#include <vector>

// A voxel model: its voxels lie column by column (x outer, y inner, z
// ascending); the voxels of column (x, y) are
// voxels[column_start[x * size_y + y] .. column_start[x * size_y + y + 1]).
struct Kv6Voxel {
    uint32_t color;  // red, green, blue in the low 24 bits
    uint16_t x, y, z;
    // Faces that a neighbouring voxel of the model covers, bit by side:
    // 1 -x, 2 +x, 4 -y, 8 +y, 16 -z, 32 +z. 0 (nothing known) draws them all.
    uint8_t hidden_faces = 0;
};

struct Kv6Model {
    int32_t size_x, size_y, size_z;
    float pivot_x, pivot_y, pivot_z;
    std::vector<Kv6Voxel> voxels;
    std::vector<uint32_t> column_start;  // size_x * size_y + 1 entries
};

// Sorts model->voxels into column order and rebuilds column_start.
void index_kv6_columns(Kv6Model* model);
void free_kv6_model(Kv6Model* model);

// A placed voxel model: player body parts, world objects, the view model.
// The axes are the world directions of the model's x, y and z, each scaled
// to the size of one model voxel in world units.
struct Sprite {
    float position[3];  // world position of the model's pivot (z down)
    float axis_x[3];
    float axis_y[3];
    float axis_z[3];
    float velocity[3];
    float spin_axis[3];
    double time;        // a game_time, or a tracer's remaining length
    int32_t kind;
    Kv6Model* model;    // nullptr draws nothing and is never hit
};
