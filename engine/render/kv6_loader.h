#pragma once
#include <cstddef>
#include <cstdint>

struct Kv6Model;

// The model file, little-endian: "Kvxl"; int32 x, y and z sizes; float x,
// y and z pivots; int32 voxel count; per voxel 8 bytes (blue, green, red,
// an unused byte, uint16 z, a byte of face bits, a byte of normal index);
// int32 voxel counts per x slice; uint16 voxel counts per (x, y) column, x
// outer. Voxels are listed column by column in the same order, each column
// from the top down (z ascending). Bytes after the column counts (a
// palette) are ignored. Sizes are 1..KV6_MAX_SIZE, the pivots finite, and
// every count must agree with the others and with the file's length.

constexpr int32_t KV6_MAX_SIZE = 1024;

// Face bits, per side: 1 -x, 2 +x, 4 -y, 8 +y, 16 -z, 32 +z, set when that
// face can be seen (files store only the voxels on the model's surface, so
// a face towards the inside has no neighbour and is still hidden).

// Reads a model from memory. Returns a new model (free it with
// free_kv6_model), or nullptr for a malformed one. hidden_faces: the faces
// with a neighbouring voxel, and the faces the file marks unseen when its
// bits never contradict the voxels (otherwise the file's bits are ignored).
// The normal index is not used.
Kv6Model* parse_kv6(const uint8_t* data, size_t size);

// Reads a model file; nullptr when it cannot be read or is malformed.
Kv6Model* loadkv6(const char* path);

// Works out each voxel's hidden_faces from its neighbours; the voxels must
// be in column order with column_start built (index_kv6_columns).
void find_hidden_faces(Kv6Model* model);
