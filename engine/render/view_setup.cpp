#include "engine/render/view_lines.h"
#include "engine/render/view_state.h"

#include <algorithm>
#include <bit>
#include <cmath>

// Keeps the vanishing point off the pixel grid, so that every pixel lies
// strictly on one side of it on both axes.
static double nudge_off_grid(double v)
{
    double r = std::round(v);
    return std::fabs(v - r) < 0.005 ? r + 0.01 : v;
}

// Samples of one line, counted from its edge pixel towards V: k = 0 is the
// edge pixel; a sample must lie strictly beyond V, on the screen along the
// major axis and within one pixel of it along the minor axis.
static int32_t count_line_samples(const ViewLine& line, double v_major, int32_t len_major, int32_t len_minor)
{
    double sigma = line.e_major > v_major ? 1.0 : -1.0;
    double dist = std::fabs(line.e_major - v_major);
    double kmax = std::min(std::ceil(dist) - 1.0, (double)len_major - 1.0);
    // Thinned lines end where their level is no longer needed: the sample
    // k steps from the edge lies dist - k from V.
    if (line.level < LINE_LEVELS)
        kmax = std::min(kmax, std::ceil(dist - dist / (double)(2 << line.level)) - 1.0);
    double q = sigma * line.slope;  // minor change per step towards V is -q
    if (q > 0.0)
        kmax = std::min(kmax, std::floor((line.e_minor + 1.0) / q));
    else if (q < 0.0)
        kmax = std::min(kmax, std::floor(((double)len_minor - line.e_minor) / -q));
    return kmax < 0.0 ? 0 : (int32_t)kmax + 1;
}

void build_view_setup(ViewSetup* setup, int32_t width, int32_t height)
{
    const RenderCamera& c = view_camera;
    // The world's downward vertical seen from the camera; it meets the
    // screen plane at V (at a great distance when looking level).
    double vr = c.right[2], vd = c.down[2], vf = c.forward[2];
    if (std::fabs(vf) < 1e-7)
        vf = vf < 0.0 ? -1e-7 : 1e-7;
    setup->width = width;
    setup->height = height;
    setup->vx = nudge_off_grid(c.cx + c.focal * vr / vf);
    setup->vy = nudge_off_grid(c.cy + c.focal * vd / vf);
    setup->lines.clear();
    const double vx = setup->vx, vy = setup->vy;
    const bool exists[SECTOR_COUNT] = {vx < width - 1, vx > 0.0, vy < height - 1, vy > 0.0};
    size_t offset = 0;
    for (int s = 0; s < SECTOR_COUNT; s++) {
        setup->sector_first[s] = (int32_t)setup->lines.size();
        setup->sector_lines[s] = 0;
        if (!exists[s])
            continue;
        int32_t axis = s == SECTOR_RIGHT || s == SECTOR_LEFT ? 0 : 1;
        int32_t len_major = axis == 0 ? width : height, len_minor = axis == 0 ? height : width;
        double v_major = axis == 0 ? vx : vy, v_minor = axis == 0 ? vy : vx;
        double e_major = s == SECTOR_RIGHT ? width - 1 : s == SECTOR_BOTTOM ? height - 1 : 0.0;
        setup->sector_lines[s] = len_minor;
        setup->edge_distance[s] = std::fabs(e_major - v_major);
        const int32_t full_groups = len_minor / LINE_GROUP;
        for (int32_t j = 0; j < len_minor; j++) {
            ViewLine line{};
            line.axis = axis;
            line.level = j / LINE_GROUP < full_groups ? std::min(LINE_LEVELS, std::countr_zero((uint32_t)(j % LINE_GROUP) | (1u << LINE_LEVELS))) : LINE_LEVELS;
            line.e_major = e_major;
            line.e_minor = j;
            line.slope = ((double)j - v_minor) / (e_major - v_major);
            line.count = count_line_samples(line, v_major, len_major, len_minor);
            line.p_lo = e_major > v_major ? (int32_t)e_major - (line.count - 1) : (int32_t)e_major;
            line.offset = offset;
            // Lines start on a cache line and lie an odd number of cache
            // lines apart: neighbouring lines, read side by side when the
            // frame is filled, then spread over all sets of the cache.
            constexpr size_t PER_CACHE_LINE = 64 / sizeof(ViewSample);
            size_t next = (offset + (size_t)line.count + PER_CACHE_LINE - 1) & ~(PER_CACHE_LINE - 1);
            if ((next - offset) / PER_CACHE_LINE % 2 == 0)
                next += PER_CACHE_LINE;
            offset = next;
            // The horizontal direction from a point well away from V, where
            // the ray is far from vertical.
            double em = e_major - v_major, en = (double)j - v_minor;
            double len = std::sqrt(em * em + en * en);
            double k = len > 0.0 ? std::max(1.0, 64.0 / len) : 1.0;
            double pm = v_major + em * k, pn = v_minor + en * k;
            double px = axis == 0 ? pm : pn, py = axis == 0 ? pn : pm;
            double u = (px - c.cx) / c.focal, w = (py - c.cy) / c.focal;
            double hx = c.forward[0] + u * c.right[0] + w * c.down[0];
            double hy = c.forward[1] + u * c.right[1] + w * c.down[1];
            double hl = std::sqrt(hx * hx + hy * hy);
            line.h[0] = hl > 0.0 ? hx / hl : 1.0;
            line.h[1] = hl > 0.0 ? hy / hl : 0.0;
            setup->lines.push_back(line);
        }
    }
}
