/*
 * Turns float positions into map cells, and voxel shades into tints. Both integer conversions go
 * through hold_in_range first, and the ground lookup uses them.
 */
#include "client/presentation/ground_light.h"

#include <cmath>

#include "engine/map/map_query.h"

namespace {

constexpr float CELL_LIMIT = 1073741824.0f; // 2^30

float hold_in_range(float v)
{
    if (std::isnan(v))
        return 0.0f;
    return v < -CELL_LIMIT ? -CELL_LIMIT : v > CELL_LIMIT ? CELL_LIMIT : v;
}

} // namespace

int32_t truncate_to_int(float v)
{
    return (int32_t)hold_in_range(v);
}

int32_t round_to_int(float v)
{
    return (int32_t)std::lround(hold_in_range(v));
}

uint32_t get_ground_tint(float x, float y, float z)
{
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
        return NEUTRAL_TINT;
    // The mask wraps columns, so x = -1 reads column 511; z is not wrapped, only tested against
    // the lowest level.
    const int32_t cx = truncate_to_int(x) & 511, cy = truncate_to_int(y) & 511, cz = truncate_to_int(z);
    if (cz > 63)
        return NEUTRAL_TINT;
    uint32_t color = 0;
    if (!get_voxel_color(cx, cy, get_floor_z(cx, cy, cz), &color))
        return NEUTRAL_TINT;
    // The top byte is the shade: 0x40 gives 0x404040.
    return (color >> 24) * 0x010101u;
}

uint32_t scale_color_by_shade(uint32_t color, uint32_t shade, float divisor)
{
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        // Channel 100 with shade 64 and divisor 128 gives 50.
        float c = (float)(color >> shift & 255) * (float)shade / divisor;
        uint32_t v = c >= 255.0f ? 255u : (uint32_t)c;
        out |= v << shift;
    }
    return out;
}
