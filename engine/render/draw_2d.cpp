/*
 * Draws scaled pictures, lines and colour-keyed blocks straight into 32-bit pixel rows, clipped to
 * the frame. set_draw_target records the frame in draw_target, which draw_image and draw_line_2d
 * read on each call; blit_color_keyed takes its surface as an argument instead. draw_image runs
 * map_axis once per axis to get lists of source indices, then mixes pixels with div_255 and blend.
 * The frame is held by pointer, so its pixels must outlive the binding.
 */
#include "engine/render/draw_2d.h"

#include <algorithm>
#include <vector>

Surface draw_target = {nullptr, 0, 0, 0};

void set_draw_target(uint32_t* pixels, int pitch, int width, int height)
{
    // Unusable arguments unbind the frame instead of keeping the earlier one; draw_image and
    // draw_line_2d test for the null pixels left here.
    if (!pixels || width <= 0 || height <= 0 || pitch < width * 4) {
        draw_target = {nullptr, 0, 0, 0};
        return;
    }
    draw_target = {pixels, pitch, width, height};
}

namespace {

// Positions and sizes of a zoomed picture are computed in 32.32 fixed point;
// a 16.16 position times a 16.16 zoom needs more than 64 bits at the extremes
// that outside data can reach.
using Wide = __int128;
constexpr Wide ONE = Wide(1) << 32;
constexpr Wide HALF = Wide(1) << 31;

// C++ division truncates towards zero, so only positive inexact quotients need raising: 3 / 2
// gives 2, -3 / 2 stays -1.
Wide ceil_div(Wide n, Wide d)
{
    Wide q = n / d;
    if ((n % d != 0) && ((n > 0) == (d > 0)))
        q += 1;
    return q;
}

Wide floor_div(Wide n, Wide d)
{
    Wide q = n / d;
    if ((n % d != 0) && ((n > 0) != (d > 0)))
        q -= 1;
    return q;
}

// One axis of a zoomed picture: which frame pixels it covers, and for each
// of them the source pixel whose area holds that frame pixel's centre.
bool map_axis(int32_t ref, int32_t screen, int32_t zoom, int size, int limit,
              std::vector<int>& source, int* first)
{
    Wide left = Wide(screen) * 65536 - Wide(ref) * zoom;
    Wide right = left + Wide(size) * 65536 * zoom;
    // A pixel is covered when its centre lies in [left, right), so pictures sharing an edge
    // neither overlap nor leave a gap. With left 0, size 2 and zoom 1.5, right is 3.0, lo is 0, hi
    // is 2, and source becomes 0, 1, 1.
    Wide lo = ceil_div(left - HALF, ONE);
    Wide hi = ceil_div(right - HALF, ONE) - 1;
    if (lo < 0)
        lo = 0;
    if (hi > limit - 1)
        hi = limit - 1;
    if (lo > hi)
        return false;
    *first = static_cast<int>(lo);
    source.resize(static_cast<size_t>(hi - lo + 1));
    for (Wide p = lo; p <= hi; ++p) {
        Wide s = (p * ONE + HALF - left) / zoom; // 16.16 source position
        Wide index = s >> 16;
        if (index < 0)
            index = 0;
        if (index > size - 1)
            index = size - 1;
        source[static_cast<size_t>(p - lo)] = static_cast<int>(index);
    }
    return true;
}

// Rounds x / 255 to the nearest whole number for x up to 255 * 255; 255 * 128 = 32640 gives 128.
inline uint32_t div_255(uint32_t x)
{
    return (x + 128 + ((x + 128) >> 8)) >> 8;
}

// The weights a and 255 - a add up to 255, so each sum stays in div_255's range and no channel
// spills into the next.
inline uint32_t blend(uint32_t dst, uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    uint32_t na = 255 - a;
    uint32_t dr = (dst >> 16) & 255, dg = (dst >> 8) & 255, db = dst & 255;
    return (div_255(r * a + dr * na) << 16) | (div_255(g * a + dg * na) << 8) | div_255(b * a + db * na);
}

} // namespace

void draw_image(const uint32_t* picture, int pitch, int width, int height,
                int32_t ref_x, int32_t ref_y, int32_t screen_x, int32_t screen_y,
                int32_t zoom_x, int32_t zoom_y, uint32_t tint)
{
    const Surface& t = draw_target;
    if (!picture || !t.pixels || width <= 0 || height <= 0 || pitch < width * 4 || zoom_x <= 0 ||
        zoom_y <= 0)
        return;
    std::vector<int> columns, rows;
    int x0 = 0, y0 = 0;
    // Past this test the indices in columns and rows lie inside the picture and the target pixels
    // inside the frame, so the loops below need no bounds checks.
    if (!map_axis(ref_x, screen_x, zoom_x, width, t.width, columns, &x0) ||
        !map_axis(ref_y, screen_y, zoom_y, height, t.height, rows, &y0))
        return;

    const uint32_t ta = tint >> 24, tr = (tint >> 16) & 255, tg = (tint >> 8) & 255, tb = tint & 255;
    const size_t count = columns.size();
    for (size_t j = 0; j < rows.size(); ++j) {
        const uint32_t* src = reinterpret_cast<const uint32_t*>(
            reinterpret_cast<const uint8_t*>(picture) + static_cast<size_t>(rows[j]) * pitch);
        uint32_t* dst = surface_row(t, y0 + static_cast<int>(j)) + x0;
        if (tint == 0) {
            for (size_t i = 0; i < count; ++i)
                dst[i] = src[columns[i]] & 0xFFFFFF;
        } else if (tint == 0xFFFFFFFF) {
            for (size_t i = 0; i < count; ++i) {
                uint32_t p = src[columns[i]];
                uint32_t a = p >> 24;
                if (a == 255)
                    dst[i] = p & 0xFFFFFF;
                else if (a != 0)
                    dst[i] = blend(dst[i], (p >> 16) & 255, (p >> 8) & 255, p & 255, a);
            }
        } else {
            for (size_t i = 0; i < count; ++i) {
                uint32_t p = src[columns[i]];
                // An opaque pixel under a tint alpha of 128 gets alpha 128 and is blended.
                uint32_t a = div_255((p >> 24) * ta);
                if (a == 0)
                    continue;
                uint32_t r = div_255(((p >> 16) & 255) * tr);
                uint32_t g = div_255(((p >> 8) & 255) * tg);
                uint32_t b = div_255((p & 255) * tb);
                dst[i] = a == 255 ? (r << 16) | (g << 8) | b : blend(dst[i], r, g, b, a);
            }
        }
    }
}

void draw_line_2d(int x0, int y0, int x1, int y1, uint32_t color)
{
    const Surface& t = draw_target;
    if (!t.pixels)
        return;
    color &= 0xFFFFFF;
    Wide dx = Wide(x1) - x0, dy = Wide(y1) - y0;
    bool steep = (dy < 0 ? -dy : dy) > (dx < 0 ? -dx : dx);
    // Walk the major axis only across the frame; the minor coordinate is the
    // rounded exact position, so a clipped line keeps the pixels it would
    // have had unclipped.
    Wide a0 = steep ? y0 : x0, a1 = steep ? y1 : x1;
    Wide b0 = steep ? x0 : y0, b1 = steep ? x1 : y1;
    // Ordering the ends keeps da non-negative and makes both drawing directions cover the same
    // pixels.
    if (a0 > a1) {
        std::swap(a0, a1);
        std::swap(b0, b1);
    }
    Wide da = a1 - a0, db = b1 - b0;
    int major_limit = steep ? t.height : t.width;
    int minor_limit = steep ? t.width : t.height;
    Wide from = std::max<Wide>(a0, 0), to = std::min<Wide>(a1, major_limit - 1);
    for (Wide a = from; a <= to; ++a) {
        // Adding da before dividing by 2 * da rounds to nearest, halves upwards, and floor_div
        // keeps this true for negative db. From (0, 0) to (4, 2) b runs 0, 1, 1, 2, 2. da is 0
        // only when both ends coincide.
        Wide b = da == 0 ? b0 : b0 + floor_div(2 * (a - a0) * db + da, 2 * da);
        if (b < 0 || b >= minor_limit)
            continue;
        int x = static_cast<int>(steep ? b : a), y = static_cast<int>(steep ? a : b);
        surface_row(t, y)[x] = color;
    }
}

void blit_color_keyed(const Surface& surface, const uint32_t* source, int src_pitch, int width,
                      int height, int x, int y)
{
    if (!surface.pixels || !source || width <= 0 || height <= 0)
        return;
    // 64-bit sums keep x + width from overflowing; a block wholly outside gives an empty range.
    int64_t left = std::max<int64_t>(x, 0), top = std::max<int64_t>(y, 0);
    int64_t right = std::min<int64_t>(int64_t(x) + width, surface.width);
    int64_t bottom = std::min<int64_t>(int64_t(y) + height, surface.height);
    for (int64_t row = top; row < bottom; ++row) {
        const uint32_t* src = reinterpret_cast<const uint32_t*>(
            reinterpret_cast<const uint8_t*>(source) + (row - y) * src_pitch);
        uint32_t* dst = surface_row(surface, static_cast<int>(row));
        for (int64_t col = left; col < right; ++col) {
            // The top byte goes before the key test, so 0xFF000000 counts as black and is left
            // out.
            uint32_t p = src[col - x] & 0xFFFFFF;
            if (p != 0)
                dst[col] = p;
        }
    }
}
