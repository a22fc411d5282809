/*
 * Paints shapes by testing pixel centres, at (x + 0.5, y + 0.5), and overwriting the pixels that
 * pass. The ring, polygon and segment fills walk the whole canvas, so they need no clipping and
 * their cost follows the canvas size; rectangles go through plot, which drops points outside. Only
 * blend_pixel takes the old pixel into account.
 */
#include "tools/assetgen/canvas.h"

#include <algorithm>
#include <cmath>

void plot(Canvas& canvas, int x, int y, uint32_t color)
{
    if (canvas.inside(x, y))
        canvas.at(x, y) = color;
}

void fill_rect(Canvas& canvas, int x, int y, int w, int h, uint32_t color)
{
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i)
            plot(canvas, i, j, color);
}

void fill_circle(Canvas& canvas, double cx, double cy, double radius, uint32_t color)
{
    // The inner radius of -1 lets distance 0 pass the "d > inner" test; with 0, a pixel centred
    // exactly on (cx, cy) would stay unpainted.
    fill_ring(canvas, cx, cy, -1.0, radius, color);
}

void fill_ring(Canvas& canvas, double cx, double cy, double inner, double outer, uint32_t color)
{
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x) {
            double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            if (d <= outer && d > inner)
                canvas.at(x, y) = color;
        }
}

void fill_polygon(Canvas& canvas, const double* xy, int points, uint32_t color)
{
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x) {
            double px = x + 0.5, py = y + 0.5;
            bool in = false;
            // j trails i by one and starts at the last point, so the outline closes itself.
            for (int i = 0, j = points - 1; i < points; j = i++) {
                double xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
                // An edge counts only when its ends lie on different sides of py, which also rules
                // out yj == yi and a division by zero.
                if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi)
                    in = !in;
            }
            if (in)
                canvas.at(x, y) = color;
        }
}

void fill_segment(Canvas& canvas, double x0, double y0, double x1, double y1, double half_width, uint32_t color)
{
    double dx = x1 - x0, dy = y1 - y0, length2 = dx * dx + dy * dy;
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x) {
            double px = x + 0.5 - x0, py = y + 0.5 - y0;
            // t is the nearest point along the segment, clamped to its ends, which makes the ends
            // round. A segment of no length becomes a dot.
            double t = length2 > 0 ? std::clamp((px * dx + py * dy) / length2, 0.0, 1.0) : 0.0;
            if (std::hypot(px - t * dx, py - t * dy) <= half_width)
                canvas.at(x, y) = color;
        }
}

void blend_pixel(Canvas& canvas, int x, int y, uint32_t color)
{
    if (!canvas.inside(x, y))
        return;
    uint32_t a = color >> 24;
    if (a == 0)
        return;
    uint32_t& d = canvas.at(x, y);
    uint32_t da = d >> 24;
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        uint32_t s = (color >> shift) & 255, t = (d >> shift) & 255;
        // Adding 127 rounds to nearest: 255 at alpha 128 over 0 gives (32640 + 127) / 255 = 128.
        out |= ((s * a + t * (255 - a) + 127) / 255) << shift;
    }
    uint32_t oa = a + da * (255 - a) / 255;
    d = out | (oa << 24);
}
