#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// The world view is drawn along screen lines through the vanishing point V
// of the vertical: each half-line from V shows one vertical half-plane of
// the world, so one walk through the map's columns along one horizontal
// direction serves every pixel on it. The lines run from V to every pixel
// of the screen edge through which they leave the screen (one sector of
// lines per edge); samples sit at the integer values of the line's major
// screen axis, so neighbouring lines are less than a pixel apart everywhere.
// Each line keeps its samples together; the frame is then filled tile by
// tile, each pixel from the nearest sample of its sector.

enum ViewSector { SECTOR_RIGHT, SECTOR_LEFT, SECTOR_BOTTOM, SECTOR_TOP, SECTOR_COUNT };

struct ViewLine {
    int32_t axis;    // 0: samples at integer x (left and right sectors), 1: integer y
    int32_t p_lo;    // first sample's major coordinate
    int32_t count;   // samples at p_lo .. p_lo + count - 1
    size_t offset;   // slot of the first sample; the others follow it
    double e_minor;  // minor coordinate at the edge pixel
    double slope;    // change of the minor coordinate per major step
    double e_major;  // major coordinate of the edge pixel
    double h[2];     // the horizontal direction its half-plane looks along
};

struct ViewSetup {
    int32_t width, height;
    double vx, vy;   // the vanishing point, never on an integer coordinate
    int32_t sector_first[SECTOR_COUNT], sector_lines[SECTOR_COUNT];
    std::vector<ViewLine> lines;
    size_t total_samples;
};

// Per-thread work memory of render_view_line.
struct LineScratch {
    std::vector<float> slope;     // vertical per horizontal unit, ascending
    std::vector<float> unit;      // depth per horizontal unit
    std::vector<float> inverse;   // 1 / slope
    std::vector<int32_t> open;    // uncovered sample ranges, pairs
};

// Builds the lines for the current camera and frame size.
void build_view_setup(ViewSetup* setup, int32_t width, int32_t height);

// Draws one line into its slots of colors and depths; map_top_z is the
// highest solid layer of the map.
void render_view_line(const ViewSetup& setup, const ViewLine& line, int32_t map_top_z, LineScratch* scratch,
                      uint32_t* colors, float* depths);

// The highest solid layer of the map (smallest top z) over rows
// y_lo .. y_hi - 1.
int32_t find_map_top(int32_t y_lo, int32_t y_hi);
