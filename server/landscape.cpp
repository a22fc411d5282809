#include "server/landscape.h"

#include "engine/map/map_stream.h"
#include "engine/map/voxel_storage.h"
#include "shared/random.h"

#include <algorithm>
#include <cmath>
#include <vector>

uint8_t noise_permutation[512];
uint8_t noise_gradient_index[512];

// All of the generator computes in single precision; sine, logarithm and
// square root are taken in double and stored as float, so the same seed
// gives the same bytes on every build.
static const float PI_OVER_256 = (float)(3.14159265358979323846 / 256.0);

void init_noise_table()
{
    for (int i = 0; i < 256; i++)
        noise_permutation[i] = (uint8_t)i;
    for (int i = 255; i >= 1; i--) {
        int j = (next_random() * (i + 1)) >> 15;
        std::swap(noise_permutation[i], noise_permutation[j]);
    }
    for (int i = 0; i < 256; i++)
        noise_permutation[256 + i] = noise_permutation[i];
    for (int i = 0; i < 512; i++)
        noise_gradient_index[i] = noise_permutation[i] & 15;
}

float dot_gradient(int hash, float dx, float dy, float dz)
{
    switch (hash & 15) {
    case 0: case 12: return dx + dy;
    case 1: case 13: return -dx + dy;
    case 2: return dx - dy;
    case 3: return -dx - dy;
    case 4: return dx + dz;
    case 5: return -dx + dz;
    case 6: return dx - dz;
    case 7: return -dx - dz;
    case 8: return dy + dz;
    case 9: return -dy + dz;
    case 10: case 14: return dy - dz;
    default: return -dy - dz;  // 11, 15
    }
}

static float fade(float t)
{
    return t * t * (3.0f - 2.0f * t);
}

float sample_noise(int mask, float x, float y, float z)
{
    int ix = (int)std::floor(x), iy = (int)std::floor(y), iz = (int)std::floor(z);
    float fx = x - (float)ix, fy = y - (float)iy, fz = z - (float)iz;
    int X = ix & mask, Y = iy & mask, Z = iz & mask;
    int X1 = (X + 1) & mask, Y1 = (Y + 1) & mask, Z1 = (Z + 1) & mask;
    const uint8_t* P = noise_permutation;
    const uint8_t* G = noise_gradient_index;
    int A0 = P[P[X] + Y], A1 = P[P[X] + Y1], B0 = P[P[X1] + Y], B1 = P[P[X1] + Y1];
    float n000 = dot_gradient(G[A0 + Z], fx, fy, fz);
    float n100 = dot_gradient(G[B0 + Z], fx - 1.0f, fy, fz);
    float n010 = dot_gradient(G[A1 + Z], fx, fy - 1.0f, fz);
    float n110 = dot_gradient(G[B1 + Z], fx - 1.0f, fy - 1.0f, fz);
    float n001 = dot_gradient(G[A0 + Z1], fx, fy, fz - 1.0f);
    float n101 = dot_gradient(G[B0 + Z1], fx - 1.0f, fy, fz - 1.0f);
    float n011 = dot_gradient(G[A1 + Z1], fx, fy - 1.0f, fz - 1.0f);
    float n111 = dot_gradient(G[B1 + Z1], fx - 1.0f, fy - 1.0f, fz - 1.0f);
    float u = fade(fx), v = fade(fy), w = fade(fz);
    float a = n000 + w * (n001 - n000);
    float b = n100 + w * (n101 - n100);
    float c = n010 + w * (n011 - n010);
    float d = n110 + w * (n111 - n110);
    float e = a + v * (c - a);
    float g = b + v * (d - b);
    return e + u * (g - e);
}

static float clamp01(float v)
{
    return std::min(std::max(v, 0.0f), 1.0f);
}

struct Octaves {
    float amplitude[10];
    int mask[10];
};

static Octaves build_octaves()
{
    Octaves o;
    float a = 1.0f;
    for (int i = 0; i < 10; i++) {
        o.amplitude[i] = a;
        a = a * 0.4f;
        o.mask[i] = std::min((1 << (i + 2)) - 1, 255);
    }
    return o;
}

// One column of the landscape; ambient receives the column's ambient colour.
static LandCell generate_cell(const Octaves& oct, int x, int y, float ambient[3])
{
    float ground[3], bed[3], land[3];
    for (int i = 0; i < 3; i++) {
        float sx = ((float)x * 0.5f + (float)(i & 1) * 0.1f) / 64.0f;
        float sy = ((float)y * 0.5f + (float)(i >> 1) * 0.1f) / 64.0f;
        float h = 0.0f, r = 0.0f;
        for (int o = 0; o < 10; o++) {
            h = h + sample_noise(oct.mask[o], sx, sy, 9.5f) * oct.amplitude[o] * (h * 1.6f + 1.0f);
            r = r + sample_noise(oct.mask[o], sx, sy, 13.2f) * oct.amplitude[o];
            sx = sx * 2.0f;
            sy = sy * 2.0f;
        }
        ground[i] = h * -20.0f + 28.0f;
        float angle = (float)x * PI_OVER_256 + r * 4.0f;
        float c = (float)std::sin((double)angle) * 0.52f + 0.48f;
        if (c > 1.0f)
            c = 1.0f;
        bed[i] = ground[i] * c;
        if (c < 0.0f)
            c = 0.0f;
        land[i] = ground[i] * c;
        if (bed[i] < land[i])
            bed[i] = -(float)std::log((double)(1.0f - bed[i]));
    }
    float nx = bed[1] - bed[0], ny = bed[2] - bed[0], nz = -0.1f;
    float length = (float)std::sqrt((double)(nx * nx + ny * ny + nz * nz));
    nx = nx / length;
    ny = ny / length;
    nz = nz / length;

    float col[3] = {140.0f, 125.0f, 115.0f};  // red, green, blue
    float grass = clamp01(std::max(-nz, 0.0f) * 1.4f - bed[0] / 32.0f +
                          sample_noise(15, (float)x / 64.0f, (float)y / 64.0f, 0.3f) * 0.3f);
    const float grass_color[3] = {72.0f, 80.0f, 32.0f};
    for (int k = 0; k < 3; k++)
        col[k] = col[k] + (grass_color[k] - col[k]) * grass;
    float second = (1.0f - std::fabs(grass - 0.5f) * 2.0f) * 0.7f;
    const float second_color[3] = {68.0f, 78.0f, 40.0f};
    for (int k = 0; k < 3; k++)
        col[k] = col[k] + (second_color[k] - col[k]) * second;
    float water = clamp01((land[0] - bed[0]) * 1.5f);
    float kw = 1.0f - water * 0.2f;
    const float water_color[3] = {60.0f * kw, 100.0f * kw, 120.0f * kw};
    for (int k = 0; k < 3; k++)
        col[k] = col[k] + (water_color[k] - col[k]) * water;

    int amax = 0;
    for (int k = 0; k < 3; k++) {
        ambient[k] = (float)(int)std::min(std::max(col[k] * 0.3f, 0.0f), 255.0f);
        amax = std::max(amax, (int)ambient[k]);
    }
    float light = ((nx * 0.5f + ny * 0.25f) - nz) * 1.2f / (float)std::sqrt(1.3125);

    // A ground height outside the map's layers would give a top outside
    // 0..63, which no column can hold.
    int top = (int)(63.0f - land[0]);
    top = std::clamp(top, 0, 63);
    uint8_t bytes[3];
    for (int k = 0; k < 3; k++)
        bytes[k] = (uint8_t)(int)std::min(std::max(col[k] * light, 0.0f), (float)(255 - amax));
    return LandCell{bytes[2], bytes[1], bytes[0], (uint8_t)top};
}

int build_columns_from_heightmap(const LandCell* cells)
{
    uint32_t out = 1;
    for (int y = 0; y < MAP_SIZE; y++) {
        for (int x = 0; x < MAP_SIZE; x++) {
            const LandCell& cell = cells[y * MAP_SIZE + x];
            int t = std::min<int>(cell.top, 63);
            int deepest = t + 1;
            if (x > 0) deepest = std::max<int>(deepest, cells[y * MAP_SIZE + x - 1].top);
            if (x < MAP_SIZE - 1) deepest = std::max<int>(deepest, cells[y * MAP_SIZE + x + 1].top);
            if (y > 0) deepest = std::max<int>(deepest, cells[(y - 1) * MAP_SIZE + x].top);
            if (y < MAP_SIZE - 1) deepest = std::max<int>(deepest, cells[(y + 1) * MAP_SIZE + x].top);
            deepest = std::min(deepest, 64);
            uint32_t words = 1 + (uint32_t)(deepest - t);
            if (out + words > 1 + MAP_AREA_WORDS)
                return MAP_TOO_LARGE;
            voxel_pool[out] = (uint32_t)t << 8 | (uint32_t)(deepest - 1) << 16;
            uint32_t color = (uint32_t)cell.blue | (uint32_t)cell.green << 8 | (uint32_t)cell.red << 16 |
                             (uint32_t)t << 24;
            for (uint32_t i = 1; i < words; i++)
                voxel_pool[out + i] = color;
            out += words;
        }
    }
    return index_placed_map((size_t)(out - 1) * 4);
}

int generate_landscape(uint32_t seed)
{
    seed_random(seed);
    init_noise_table();
    Octaves oct = build_octaves();
    std::vector<LandCell> cells(MAP_COLUMNS);
    std::vector<float> ambient((size_t)MAP_COLUMNS * 3);
    for (int y = 0; y < MAP_SIZE; y++)
        for (int x = 0; x < MAP_SIZE; x++) {
            int k = y * MAP_SIZE + x;
            cells[k] = generate_cell(oct, x, y, &ambient[(size_t)k * 3]);
        }
    for (int k = 0; k < MAP_COLUMNS; k++) {
        const float* a = &ambient[(size_t)k * 3];
        cells[k].red = (uint8_t)(cells[k].red + (int)a[0]);
        cells[k].green = (uint8_t)(cells[k].green + (int)a[1]);
        cells[k].blue = (uint8_t)(cells[k].blue + (int)a[2]);
    }
    return build_columns_from_heightmap(cells.data());
}
