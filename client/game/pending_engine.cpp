// TEMPORARY: replaced by the renderer's headers at merge
#include "client/game/pending_engine.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/render/draw_2d.h"

uint16_t fog_color[4];
uint32_t sprite_tint = 0x7F7F7F;
int32_t render_step = 1;

int32_t init_voxel_engine()
{
    return 0;
}

void set_render_shifts(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t)
{
}

int32_t voxsetframebuffer(uint32_t* pixels, int32_t pitch, int32_t width, int32_t height)
{
    // The target is handed on even when pixels is null; the -1 only tells the caller.
    set_draw_target(pixels, pitch, width, height);
    return pixels ? 0 : -1;
}

void free_zbuffer()
{
}

void set_camera(const float*, const float*, const float*, const float*, float, float, float)
{
}

void render_view()
{
}

void draw_sprite(const Sprite*, int32_t, const float*)
{
}

void rotate_axes(float*, float*, float*, float, float, float)
{
}

namespace {

// Reads one value and advances the offset only on success. The offset must not lie past the end,
// because the unsigned subtraction would wrap. The memcpy allows values at unaligned offsets.
template <typename T> bool take(const std::vector<uint8_t>& data, size_t* at, T* out)
{
    if (data.size() - *at < sizeof(T))
        return false;
    memcpy(out, data.data() + *at, sizeof(T));
    *at += sizeof(T);
    return true;
}

} // namespace

// Reads the whole file, then checks the header, voxel records and column counts in file order. The
// caller owns the returned model.
Kv6Model* loadkv6(const char* file_name)
{
    FILE* file = fopen(file_name, "rb");
    if (!file)
        return nullptr;
    std::vector<uint8_t> data;
    uint8_t chunk[4096];
    size_t got;
    // Reading stops once 64 MiB are held, which bounds the memory a huge file can take.
    while ((got = fread(chunk, 1, sizeof chunk, file)) > 0 && data.size() < (64u << 20))
        data.insert(data.end(), chunk, chunk + got);
    fclose(file);
    size_t at = 0;
    char magic[4];
    int32_t size[3], count;
    float pivot[3];
    if (!take(data, &at, &magic) || memcmp(magic, "Kvxl", 4) != 0 || !take(data, &at, &size) ||
        !take(data, &at, &pivot) || !take(data, &at, &count))
        return nullptr;
    // The count is checked against the remaining bytes, 8 per voxel, before anything is allocated
    // from it.
    if (size[0] <= 0 || size[1] <= 0 || size[2] <= 0 || size[0] > 256 || size[1] > 256 || size[2] > 256 ||
        count < 0 || (size_t)count > (data.size() - at) / 8)
        return nullptr;
    Kv6Model* model = new Kv6Model;
    model->size_x = size[0];
    model->size_y = size[1];
    model->size_z = size[2];
    model->pivot_x = pivot[0];
    model->pivot_y = pivot[1];
    model->pivot_z = pivot[2];
    model->voxels.resize(count);
    std::vector<uint16_t> z(count);
    for (int i = 0; i < count; i++) {
        const uint8_t* v = data.data() + at + 8 * i;
        // The bytes are stored blue, green, red: 10 20 30 in hex becomes 0x302010.
        model->voxels[i].color = (uint32_t)v[2] << 16 | (uint32_t)v[1] << 8 | v[0];
        memcpy(&z[i], v + 4, 2);
    }
    at += 8 * (size_t)count;
    at += 4 * (size_t)size[0];
    size_t columns = (size_t)size[0] * size[1];
    // The first test guards the second: with the offset past the end, the subtraction would wrap
    // to a huge number.
    if (data.size() < at || (data.size() - at) / 2 < columns) {
        delete model;
        return nullptr;
    }
    size_t next = 0;
    for (size_t c = 0; c < columns; c++) {
        uint16_t n;
        memcpy(&n, data.data() + at + 2 * c, 2);
        for (uint16_t k = 0; k < n; k++, next++) {
            // The index is checked before z is read with it, since the column counts may add up to
            // more than the voxel count.
            if (next >= (size_t)count || z[next] >= size[2]) {
                delete model;
                return nullptr;
            }
            // Columns run through y first: with size_y 4, column 9 is x 2, y 1.
            model->voxels[next].x = (uint16_t)(c / size[1]);
            model->voxels[next].y = (uint16_t)(c % size[1]);
            model->voxels[next].z = z[next];
        }
    }
    // The column counts must use up every voxel; a leftover one would have no x or y.
    if (next != (size_t)count) {
        delete model;
        return nullptr;
    }
    index_kv6_columns(model);
    return model;
}
