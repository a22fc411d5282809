#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// A picture being painted: width x height pixels 0xAARRGGBB, rows from the
// top. Shapes are hard-edged unless said otherwise, so icons keep exact
// colours (the tint rules depend on them).
struct Canvas {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    Canvas(int w, int h, uint32_t fill = 0) : width(w), height(h), pixels(size_t(w) * h, fill) {}
    uint32_t& at(int x, int y) { return pixels[size_t(y) * width + x]; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

void plot(Canvas& canvas, int x, int y, uint32_t color);
void fill_rect(Canvas& canvas, int x, int y, int w, int h, uint32_t color);
// Pixels whose centres lie within radius of (cx, cy).
void fill_circle(Canvas& canvas, double cx, double cy, double radius, uint32_t color);
// Pixels whose centres lie between the two radii.
void fill_ring(Canvas& canvas, double cx, double cy, double inner, double outer, uint32_t color);
// Pixels whose centres lie inside the polygon (even-odd rule).
void fill_polygon(Canvas& canvas, const double* xy, int points, uint32_t color);
// Pixels whose centres lie within half_width of the segment.
void fill_segment(Canvas& canvas, double x0, double y0, double x1, double y1, double half_width, uint32_t color);
// Draws 0xAARRGGBB over the pixel by its alpha (result opaque where either is).
void blend_pixel(Canvas& canvas, int x, int y, uint32_t color);
