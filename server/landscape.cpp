/*
 * Turns a seed into a finished map in the voxel pool. generate_landscape seeds the random
 * generator, shuffles the shared noise tables, computes one surface cell per column, adds the
 * ambient colour and hands the cells to build_columns_from_heightmap, which writes and indexes the
 * slabs. The noise functions read the tables that init_noise_table fills, so seeding, filling and
 * sampling must keep that order.
 */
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
        // Scales a 15-bit random value to 0..i for a Fisher-Yates shuffle: 16384 at i = 255 gives
        // 16384 * 256 >> 15 = 128.
        int j = (next_random() * (i + 1)) >> 15;
        std::swap(noise_permutation[i], noise_permutation[j]);
    }
    // The second copy lets P[P[X] + Y] reach index 255 + 255 = 510 without another mask.
    for (int i = 0; i < 256; i++)
        noise_permutation[256 + i] = noise_permutation[i];
    for (int i = 0; i < 512; i++)
        noise_gradient_index[i] = noise_permutation[i] & 15;
}

// The gradient table as operand picks (0 dx, 1 dy, 2 dz) and signs; a sign
// of -1 multiplies exactly, and a - b rounds as a + (-b), so the value is
// the table's to the bit. Table lookups instead of branches, since the hash
// is random.
static const uint8_t GRADIENT_FIRST[16] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 1, 1};
static const uint8_t GRADIENT_SECOND[16] = {1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 1, 1, 2, 2};
static const float GRADIENT_SIGN_FIRST[16] = {1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1};
static const float GRADIENT_SIGN_SECOND[16] = {1, 1, -1, -1, 1, 1, -1, -1, 1, 1, -1, -1, 1, 1, -1, -1};

// h must already be 0..15, since it indexes the tables unmasked. Example: h = 5 picks dx with sign
// -1 and dz with sign 1, giving -dx + dz.
static inline float gradient(int h, float dx, float dy, float dz)
{
    const float d[3] = {dx, dy, dz};
    return GRADIENT_SIGN_FIRST[h] * d[GRADIENT_FIRST[h]] + GRADIENT_SIGN_SECOND[h] * d[GRADIENT_SECOND[h]];
}

float dot_gradient(int hash, float dx, float dy, float dz)
{
    return gradient(hash & 15, dx, dy, dz);
}

// Maps 0 to 0 and 1 to 1 with zero slope at both ends, so neighbouring lattice cells join without
// a crease; 0.25 becomes 0.15625.
static inline float fade(float t)
{
    return t * t * (3.0f - 2.0f * t);
}

// floor() without a library call (the build targets plain SSE2); the same
// value for every float in int range.
static inline int floor_to_int(float v)
{
    // The cast truncates toward zero, which is one too high for negative fractions: -1.5 gives -1,
    // then -2. A whole -2.0 stays -2.
    int i = (int)v;
    return (float)i > v ? i - 1 : i;
}

// The x and y part of a sample, shared by samples that differ only in z.
struct NoisePlane {
    int A0, A1, B0, B1;
    float fx, fy, u, v;
};

// Hashes the four x/y corners of the lattice cell: A is the near x and B the next one, 0 the near
// y and 1 the next. mask must be a power of two minus one and at most 255, or the table indexes
// run out of range.
static inline NoisePlane plane_at(int mask, float x, float y)
{
    NoisePlane n;
    int ix = floor_to_int(x), iy = floor_to_int(y);
    n.fx = x - (float)ix;
    n.fy = y - (float)iy;
    // The mask also wraps negative cells: -1 & 3 is 3.
    int X = ix & mask, Y = iy & mask;
    int X1 = (X + 1) & mask, Y1 = (Y + 1) & mask;
    const uint8_t* P = noise_permutation;
    n.A0 = P[P[X] + Y];
    n.A1 = P[P[X] + Y1];
    n.B0 = P[P[X1] + Y];
    n.B1 = P[P[X1] + Y1];
    n.u = fade(n.fx);
    n.v = fade(n.fy);
    return n;
}

static inline float sample_plane(const NoisePlane& n, int mask, float z)
{
    int iz = floor_to_int(z);
    float fz = z - (float)iz;
    int Z = iz & mask, Z1 = (Z + 1) & mask;
    const uint8_t* G = noise_gradient_index;
    float fx = n.fx, fy = n.fy;
    // The digits give the corner in x, y, z; a far corner's offset is the near one minus 1. The
    // blend then runs along z, y and x in turn, and another order could change the rounding and so
    // the map bytes.
    float n000 = gradient(G[n.A0 + Z], fx, fy, fz);
    float n100 = gradient(G[n.B0 + Z], fx - 1.0f, fy, fz);
    float n010 = gradient(G[n.A1 + Z], fx, fy - 1.0f, fz);
    float n110 = gradient(G[n.B1 + Z], fx - 1.0f, fy - 1.0f, fz);
    float n001 = gradient(G[n.A0 + Z1], fx, fy, fz - 1.0f);
    float n101 = gradient(G[n.B0 + Z1], fx - 1.0f, fy, fz - 1.0f);
    float n011 = gradient(G[n.A1 + Z1], fx, fy - 1.0f, fz - 1.0f);
    float n111 = gradient(G[n.B1 + Z1], fx - 1.0f, fy - 1.0f, fz - 1.0f);
    float w = fade(fz);
    float a = n000 + w * (n001 - n000);
    float b = n100 + w * (n101 - n100);
    float c = n010 + w * (n011 - n010);
    float d = n110 + w * (n111 - n110);
    float e = a + n.v * (c - a);
    float g = b + n.v * (d - b);
    return e + n.u * (g - e);
}

float sample_noise(int mask, float x, float y, float z)
{
    return sample_plane(plane_at(mask, x, y), mask, z);
}

static float clamp01(float v)
{
    return std::min(std::max(v, 0.0f), 1.0f);
}

struct Octaves {
    float amplitude[10];
    int mask[10];
};

// Amplitudes fall 1, 0.4, 0.16 and so on, while masks run 3, 7, 15 up to 255, the tables' limit.
// As generate_cell starts at x / 128 and doubles per octave, the uncapped octaves repeat every 512
// columns.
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
    // Sample 0 is the column itself, 1 is shifted by 0.1 in x and 2 by 0.1 in y; the differences
    // later give the slope.
    for (int i = 0; i < 3; i++) {
        float sx = ((float)x * 0.5f + (float)(i & 1) * 0.1f) / 64.0f;
        float sy = ((float)y * 0.5f + (float)(i >> 1) * 0.1f) / 64.0f;
        float h = 0.0f, r = 0.0f;
        for (int o = 0; o < 10; o++) {
            NoisePlane plane = plane_at(oct.mask[o], sx, sy);
            // Each octave is scaled by the sum so far, so detail grows where h is positive and
            // fades as h nears -0.625. This makes the octave order matter.
            h = h + sample_plane(plane, oct.mask[o], 9.5f) * oct.amplitude[o] * (h * 1.6f + 1.0f);
            r = r + sample_plane(plane, oct.mask[o], 13.2f) * oct.amplitude[o];
            sx = sx * 2.0f;
            sy = sy * 2.0f;
        }
        ground[i] = h * -20.0f + 28.0f;
        float angle = (float)x * PI_OVER_256 + r * 4.0f;
        float c = (float)std::sin((double)angle) * 0.52f + 0.48f;
        if (c > 1.0f)
            c = 1.0f;
        // bed is taken before c is clamped at 0, land after, so bed falls below land just where
        // the channel dips under level 0. With ground 28 and c = -0.04, land is 0 and bed -1.12,
        // which the logarithm flattens to about -0.75. Its argument is above 1 there.
        bed[i] = ground[i] * c;
        if (c < 0.0f)
            c = 0.0f;
        land[i] = ground[i] * c;
        if (bed[i] < land[i])
            bed[i] = -(float)std::log((double)(1.0f - bed[i]));
    }
    // Surface normal from the two height differences, with z pointing down. The fixed -0.1 matches
    // the sample shift and keeps length above zero.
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
    // Strongest, 0.7, where grass is 0.5, and 0 where grass is 0 or 1.
    float second = (1.0f - std::fabs(grass - 0.5f) * 2.0f) * 0.7f;
    const float second_color[3] = {68.0f, 78.0f, 40.0f};
    for (int k = 0; k < 3; k++)
        col[k] = col[k] + (second_color[k] - col[k]) * second;
    // Above 0 just where bed lies under land; a depth of 0.75 already gives full water.
    float water = clamp01((land[0] - bed[0]) * 1.5f);
    float kw = 1.0f - water * 0.2f;
    const float water_color[3] = {60.0f * kw, 100.0f * kw, 120.0f * kw};
    for (int k = 0; k < 3; k++)
        col[k] = col[k] + (water_color[k] - col[k]) * water;

    // The largest ambient part limits the lit bytes below, so the sum made in generate_landscape
    // fits a byte: ambient 42 caps them at 213.
    int amax = 0;
    for (int k = 0; k < 3; k++) {
        ambient[k] = (float)(int)std::min(std::max(col[k] * 0.3f, 0.0f), 255.0f);
        amax = std::max(amax, (int)ambient[k]);
    }
    // Dot product with the direction (0.5, 0.25, -1), whose squared length is 1.3125, times 1.2.
    // Slopes turned away go negative, and the byte clamp makes them black before ambient is added.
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

// Each slab reaches down to the highest-numbered neighbouring top, so cliff walls have coloured
// voxels. With t = 30 and a neighbour at 34 it holds voxels 30 to 33: one header word and four
// colours.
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
            // Neighbour tops are read unclamped, so the cap keeps the slab within layer 63.
            deepest = std::min(deepest, 64);
            uint32_t words = 1 + (uint32_t)(deepest - t);
            // Checked before writing, so no slab passes the map area; on refusal the map is not
            // indexed.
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
        // Cannot overflow, because generate_cell left room for the column's largest ambient part.
        cells[k].red = (uint8_t)(cells[k].red + (int)a[0]);
        cells[k].green = (uint8_t)(cells[k].green + (int)a[1]);
        cells[k].blue = (uint8_t)(cells[k].blue + (int)a[2]);
    }
    return build_columns_from_heightmap(cells.data());
}
