#pragma once
#include <atomic>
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

// Lines are drawn in groups of this many neighbours, which then fill the
// pixels they own.
constexpr int32_t LINE_GROUP = 32;

// Near V the lines of a sector crowd far closer than pixels. At distance d
// from V along the major axis, with D that of the sector's edge, only the
// lines whose index within a full group is a multiple of 2^level(d) are
// needed; level(d) counts the halvings of D (up to LINE_LEVELS) that d
// does not exceed. A line whose index has t trailing zero bits (t =
// LINE_LEVELS for the group's first line and for every line of a partial
// last group) so has samples only where level(d) <= t.
constexpr int32_t LINE_LEVELS = 5;

inline int32_t get_line_level(double d, double edge_distance)
{
    int32_t level = 0;
    while (level < LINE_LEVELS && d <= edge_distance / (double)(2 << level))
        level++;
    return level;
}

struct ViewLine {
    int32_t axis;    // 0: samples at integer x (left and right sectors), 1: integer y
    int32_t p_lo;    // first sample's major coordinate
    int32_t count;   // samples at p_lo .. p_lo + count - 1
    int32_t level;   // the highest level at which the line is needed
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
    double edge_distance[SECTOR_COUNT];  // from V to the edge along the major axis
    std::vector<ViewLine> lines;
};

// One sample of a line: what its ray shows and the depth there.
struct ViewSample {
    uint32_t color;
    float depth;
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

// The map in blocks of BLOCK_SIZE x BLOCK_SIZE columns: the highest solid
// layer (smallest z) of each, found by the first worker that needs it
// (NO_BLOCK_TOP until then; workers that race find the same value).
// Rays that pass above a block's highest voxel skip it whole.
constexpr int32_t BLOCK_SHIFT = 3, BLOCK_SIZE = 1 << BLOCK_SHIFT, BLOCKS_ACROSS = 512 >> BLOCK_SHIFT;
constexpr uint8_t NO_BLOCK_TOP = 255;
struct MapBlocks {
    std::atomic<uint8_t> top[BLOCKS_ACROSS * BLOCKS_ACROSS];
};

// Marks every block unknown, for a changed map.
void reset_map_blocks(MapBlocks* blocks);

// Draws one line into its samples, line_samples[0 .. count - 1].
void render_view_line(const ViewLine& line, MapBlocks* blocks, LineScratch* scratch, ViewSample* line_samples);
