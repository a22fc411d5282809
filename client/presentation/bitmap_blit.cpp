/*
 * Draws a bitmap onto a surface, turned and tinted. blit_bitmap asks make_tinted_bitmap for a new
 * buffer of the turned size, places it and frees it; make_tinted_bitmap in turn works from its own
 * copy of the source pixels. The value 0 means "leave out" all the way through, so the area around
 * a turned picture stays undrawn just like its black pixels. Nothing is kept between calls.
 */
#include "client/presentation/bitmap_blit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/platform/message_box.h"
#include "engine/platform/window.h"
#include "engine/render/draw_2d.h"

namespace {

// Angles beyond this many radians come only from damaged data; their sine
// and cosine say nothing useful, so such a picture is drawn upright.
constexpr float ANGLE_LIMIT = 10000.0f;

uint32_t tint_pixel(uint32_t p, uint32_t tint)
{
    uint32_t r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
    // Black is left alone because it is the transparent colour. A grey of 128 under the tint
    // 0xFF8000 gives 128, 64 and 0, since 128 * 128 / 255 rounds down to 64. A dark grey whose
    // three products all round down to 0 becomes transparent as well.
    if (r != g || g != b || r == 0)
        return p & 0xFFFFFF;
    uint32_t tr = (tint >> 16) & 255, tg = (tint >> 8) & 255, tb = tint & 255;
    return (r * tr / 255) << 16 | (g * tg / 255) << 8 | (b * tb / 255);
}

} // namespace

int report_ddraw_error(uint32_t code)
{
    show_message_box("Error", get_ddraw_error_name(code), 0);
    post_quit_message(0);
    return 0;
}

uint32_t* read_bitmap_pixels(const Bitmap* bitmap)
{
    if (!bitmap || !bitmap->pixels || bitmap->width <= 0 || bitmap->height <= 0)
        return nullptr;
    // The cast comes first so that the product is worked out in size_t and not in int.
    size_t size = size_t(bitmap->width) * bitmap->height * 4;
    uint32_t* pixels = static_cast<uint32_t*>(malloc(size));
    if (pixels)
        memcpy(pixels, bitmap->pixels, size);
    return pixels;
}

float max_of_four(float a, float b, float c, float d)
{
    return std::max(std::max(a, b), std::max(c, d));
}

float min_of_four(float a, float b, float c, float d)
{
    return std::min(std::min(a, b), std::min(c, d));
}

// The new sizes are written only on success, so a caller tests the pointer before reading them.
uint32_t* make_tinted_bitmap(const Bitmap* bitmap, float angle, uint32_t tint, int* new_width,
                             int* new_height)
{
    uint32_t* source = read_bitmap_pixels(bitmap);
    if (!source)
        return nullptr;
    const int w = bitmap->width, h = bitmap->height;
    if (!std::isfinite(angle) || std::fabs(angle) > ANGLE_LIMIT)
        angle = 0.0f;
    const float cx = w * 0.5f, cy = h * 0.5f;
    const float c = std::cos(angle), s = std::sin(angle);
    int nw = w, nh = h, x0 = 0, y0 = 0;
    // The corners are turned about the centre, and the box around them gives the new size and its
    // offset. Rounding aside, a 4 by 2 picture turned a quarter reaches from x 1 to 3 and y -1 to
    // 3: 2 by 4, with x0 = 1 and y0 = -1.
    if (angle != 0.0f) {
        float xs[4], ys[4];
        const float corners[4][2] = {{0, 0}, {float(w), 0}, {0, float(h)}, {float(w), float(h)}};
        for (int i = 0; i < 4; ++i) {
            float dx = corners[i][0] - cx, dy = corners[i][1] - cy;
            xs[i] = cx + dx * c - dy * s;
            ys[i] = cy + dy * c + dx * s;
        }
        x0 = static_cast<int>(std::floor(min_of_four(xs[0], xs[1], xs[2], xs[3])));
        y0 = static_cast<int>(std::floor(min_of_four(ys[0], ys[1], ys[2], ys[3])));
        nw = static_cast<int>(std::ceil(max_of_four(xs[0], xs[1], xs[2], xs[3]) - x0));
        nh = static_cast<int>(std::ceil(max_of_four(ys[0], ys[1], ys[2], ys[3]) - y0));
        // A turned picture never outgrows its diagonal; anything larger is a
        // rounding accident and is drawn upright instead.
        if (nw <= 0 || nh <= 0 || nw > w + h + 2 || nh > w + h + 2) {
            angle = 0.0f;
            nw = w;
            nh = h;
            x0 = y0 = 0;
        }
    }
    uint32_t* result = static_cast<uint32_t*>(malloc(size_t(nw) * nh * 4));
    if (!result) {
        free(source);
        return nullptr;
    }
    for (int r = 0; r < nh; ++r) {
        for (int col = 0; col < nw; ++col) {
            int sx = col, sy = r;
            if (angle != 0.0f) {
                // Each target pixel finds its source by the reverse turn. Turning the source
                // pixels forward would leave holes in the result.
                float X = float(col + x0) - cx, Y = float(r + y0) - cy;
                sx = static_cast<int>(cx + X * c + Y * s);
                sy = static_cast<int>(cy - X * s + Y * c);
            }
            uint32_t p = 0;
            if (sx >= 0 && sx < w && sy >= 0 && sy < h)
                p = tint_pixel(source[size_t(sy) * w + sx], tint);
            result[size_t(r) * nw + col] = p;
        }
    }
    free(source);
    *new_width = nw;
    *new_height = nh;
    return result;
}

int blit_bitmap(const Bitmap* bitmap, Surface* surface, int x, int y, int centred, float angle,
                uint32_t tint)
{
    if (!bitmap || !surface)
        return 0;
    if (!surface->pixels)
        return 1;
    int nw = 0, nh = 0;
    uint32_t* pixels = make_tinted_bitmap(bitmap, angle, tint, &nw, &nh);
    if (!pixels)
        return 1;
    // The 64-bit difference cannot wrap for an x near INT32_MIN; a position that far out is not
    // drawn. The half is rounded down: 5 pixels centred at x = 10 start at 8.
    int64_t left = centred ? int64_t(x) - nw / 2 : x;
    int64_t top = centred ? int64_t(y) - nh / 2 : y;
    if (left > INT32_MIN && top > INT32_MIN)
        blit_color_keyed(*surface, pixels, nw * 4, nw, nh, static_cast<int>(left), static_cast<int>(top));
    free(pixels);
    return 1;
}
