#include "engine/render/render_view.h"

#include "engine/map/voxel_storage.h"
#include "engine/render/render_target.h"
#include "engine/render/render_workers.h"
#include "engine/render/view_lines.h"
#include "engine/render/view_state.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <new>
#include <thread>
#include <vector>

namespace {

// Sample buffers, kept between frames and never cleared: every slot a
// group reads was written for that group, the spare one for the frame.
template <typename T>
class SampleArray {
public:
    T* data() { return data_; }
    bool reserve(size_t count)
    {
        if (count <= capacity_)
            return true;
        // 64 bytes more, to start on a cache line.
        storage_.reset(new (std::nothrow) T[count + 64 / sizeof(T)]);
        capacity_ = storage_ ? count : 0;
        uintptr_t at = reinterpret_cast<uintptr_t>(storage_.get());
        data_ = storage_ ? reinterpret_cast<T*>((at + 63) & ~(uintptr_t)63) : nullptr;
        return storage_ != nullptr;
    }

private:
    std::unique_ptr<T[]> storage_;
    T* data_ = nullptr;
    size_t capacity_ = 0;
};

// Where each row of the frame changes sector: pixels 0 .. left_to take
// the left sector, right_from .. width - 1 the right one, those between
// the top or bottom sector, whose edge they reach at
// vx + (x - vx) / inverse_reach.
struct RowSectors {
    int32_t left_to, right_from;
    int32_t middle;  // SECTOR_TOP or SECTOR_BOTTOM
    double inverse_reach, reach;
};

ViewSetup view_setup;
// Each worker draws a group's lines into a buffer of its own and fills the
// group's pixels from it at once, so the samples never leave that core's
// cache; a spare slot after the largest group holds fog.
constexpr int32_t MAX_RENDER_WORKERS = 64;
SampleArray<ViewSample> worker_samples[MAX_RENDER_WORKERS];
std::vector<double> right_inverse, left_inverse, right_reach, left_reach;
// Per sector, along its major axis: get_line_level of each row or column.
std::vector<int8_t> major_levels[SECTOR_COUNT];
struct LineGroup {
    int32_t sector, first, count, cost;
    size_t first_offset;  // the slot of its first line's first sample
};
std::vector<LineGroup> line_groups;

std::vector<RowSectors> row_sectors;
// The block tops stay good while the map does.
MapBlocks map_blocks;
bool map_blocks_valid = false;
uint32_t map_blocks_revision = 0;

void fill_fog(const FrameTarget& f)
{
    uint32_t fog = get_fog_rgb();
    for (int32_t y = 0; y < f.height; y++) {
        uint32_t* row = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(f.pixels) + (size_t)y * f.pitch);
        std::fill(row, row + f.width, fog);
        std::fill(f.depth + (size_t)y * f.width, f.depth + (size_t)(y + 1) * f.width, INFINITY);
    }
}

void find_row_sectors(const FrameTarget& f)
{
    const ViewSetup& s = view_setup;
    const int32_t w = f.width, h = f.height;
    const double vx = s.vx, vy = s.vy;
    for (int32_t y = 0; y < h; y++) {
        const double dy = y - vy;
        // A pixel leaves through the right edge when the line from V
        // through it meets x = w - 1 within the edge's rows (with half a
        // pixel of slack); likewise the left edge.
        const double slack = dy > 0.0 ? h - 0.5 - vy : vy + 0.5;
        RowSectors& r = row_sectors[(size_t)y];
        r.right_from = w;
        r.left_to = -1;
        if (s.sector_lines[SECTOR_RIGHT] > 0) {
            double xr = vx + std::fabs(dy) * (w - 1 - vx) / slack;
            r.right_from = (int32_t)std::max({std::ceil(xr), std::floor(vx) + 1.0, 0.0});
        }
        if (s.sector_lines[SECTOR_LEFT] > 0) {
            double xl = vx - std::fabs(dy) * vx / slack;
            r.left_to = (int32_t)std::min({std::floor(xl), std::ceil(vx) - 1.0, (double)w - 1.0});
        }
        r.right_from = std::max(r.right_from, r.left_to + 1);
        r.middle = dy > 0.0 ? SECTOR_BOTTOM : SECTOR_TOP;
        r.inverse_reach = dy > 0.0 ? dy / (h - 1 - vy) : dy / -vy;
        r.reach = 1.0 / r.inverse_reach;
    }
}

// The lines of one group as the pixel fill reads them: per line the slot of
// major coordinate 0 in the worker's samples and its sample range; an empty
// line reads the spare slot, which holds fog.
struct GroupLines {
    const ViewSample* samples;
    ptrdiff_t base[LINE_GROUP];
    int32_t lo[LINE_GROUP], hi[LINE_GROUP];
    int32_t p_lo, p_hi;        // the major coordinates that any line reaches
    int32_t full_lo, full_hi;  // those that every line reaches

    // The slot of line i's sample at major coordinate p (the nearest one
    // where the line ends short of p).
    ptrdiff_t slot(int32_t i, int32_t p) const { return base[i] + std::clamp(p, lo[i], hi[i]); }
};

// samples holds the group's lines from the one at first_offset on.
void gather_group_lines(const ViewLine* lines, int32_t count, const ViewSample* samples, size_t first_offset,
                        ptrdiff_t spare, GroupLines* g)
{
    g->samples = samples;
    g->p_lo = g->full_lo = INT32_MAX;
    g->p_hi = g->full_hi = INT32_MIN;
    bool any_empty = false;
    for (int32_t i = 0; i < count; i++) {
        const ViewLine& line = lines[i];
        if (line.count > 0) {
            g->base[i] = (ptrdiff_t)(line.offset - first_offset) - line.p_lo;
            g->lo[i] = line.p_lo;
            g->hi[i] = line.p_lo + line.count - 1;
            g->p_lo = std::min(g->p_lo, g->lo[i]);
            g->p_hi = std::max(g->p_hi, g->hi[i]);
        } else {
            g->base[i] = spare;
            g->lo[i] = g->hi[i] = 0;
            any_empty = true;
        }
    }
    g->full_lo = INT32_MIN;
    g->full_hi = any_empty ? INT32_MIN : INT32_MAX;
    for (int32_t i = 0; i < count && !any_empty; i++) {
        g->full_lo = std::max(g->full_lo, g->lo[i]);
        g->full_hi = std::min(g->full_hi, g->hi[i]);
    }
}

inline uint32_t* get_pixel_row(const FrameTarget& f, int32_t y)
{
    return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(f.pixels) + (size_t)y * f.pitch);
}

inline bool is_in_side_sector(int32_t sector, int32_t x, int32_t y)
{
    const RowSectors& r = row_sectors[(size_t)y];
    return sector == SECTOR_RIGHT ? x >= r.right_from : x <= r.left_to;
}

// One row of a top or bottom sector, pixels q0 .. q1, at0 being where the
// line from V through q0 lies in the group's line index plus one half.
// FULL: every line of the group has its own sample in this row.
// The line indices below are clamped to 0 and up, where truncating equals
// flooring.

template <bool FULL>
void fill_middle_row(const FrameTarget& f, const GroupLines& g, int32_t count, int32_t p, int32_t q0, int32_t q1,
                     double at0, double reach)
{
    auto slot_of = [&](int32_t i) { return FULL ? g.base[i] + p : g.slot(i, p); };
    const ViewSample* s = g.samples;
    uint32_t* row = get_pixel_row(f, p);
    float* row_depth = f.depth + (size_t)p * f.width;
    // Lines are at least as dense as pixels, so each step moves on by one
    // line or more; exactly one each time when the ends differ by the pixel
    // count and neither needed clamping (the usual case when V is far off).
    const int32_t j0 = floor_to_int(at0), j1 = floor_to_int(at0 + (q1 - q0) * reach);
    if (j0 >= 0 && j1 <= count - 1 && j1 - j0 == q1 - q0) {
        for (int32_t q = q0, i = j0; q <= q1; q++, i++) {
            const ViewSample& v = s[slot_of(i)];
            row[q] = v.color;
            row_depth[q] = v.depth;
        }
        return;
    }
    double at = at0;
    for (int32_t q = q0; q <= q1; q++, at += reach) {
        const ViewSample& v = s[slot_of(std::clamp((int32_t)at, 0, count - 1))];
        row[q] = v.color;
        row_depth[q] = v.depth;
    }
}

// One column p of a left or right sector, rows q0 .. q1.
template <bool FULL>
void fill_side_column(const FrameTarget& f, const GroupLines& g, int32_t sector, int32_t count, int32_t p,
                      int32_t q0, int32_t q1, double at0, double reach)
{
    auto slot_of = [&](int32_t i) { return FULL ? g.base[i] + p : g.slot(i, p); };
    const ViewSample* s = g.samples;
    // The column's pixels of this sector are one stretch of rows (a
    // sector's edge moves away from V's row on either side), so only its
    // ends are searched; at steps with every row, as in the fill.
    double at = at0;
    while (q0 <= q1 && !is_in_side_sector(sector, p, q0)) {
        q0++;
        at += reach;
    }
    while (q1 >= q0 && !is_in_side_sector(sector, p, q1))
        q1--;
    for (int32_t q = q0; q <= q1; q++, at += reach) {
        const ViewSample& v = s[slot_of(std::clamp((int32_t)at, 0, count - 1))];
        get_pixel_row(f, q)[p] = v.color;
        f.depth[(size_t)q * f.width + p] = v.depth;
    }
}

// Near V, where only every 2^level-th line is drawn: the edge position is
// rounded to those lines.
void fill_thinned_span(const FrameTarget& f, const GroupLines& g, int32_t sector, int32_t count, int32_t level,
                       int32_t p, int32_t q0, int32_t q1, double start, double reach)
{
    const bool middle = sector == SECTOR_TOP || sector == SECTOR_BOTTOM;
    const double scale = 1.0 / (double)(1 << level);
    double at = start * scale + 0.5;
    const int32_t top = (count - 1) >> level;
    const ViewSample* s = g.samples;
    for (int32_t q = q0; q <= q1; q++, at += reach * scale) {
        const ViewSample& v = s[g.slot(std::clamp((int32_t)at, 0, top) << level, p)];
        const int32_t x = middle ? q : p, y = middle ? p : q;
        if (!middle && !is_in_side_sector(sector, x, y))
            continue;
        get_pixel_row(f, y)[x] = v.color;
        f.depth[(size_t)y * f.width + x] = v.depth;
    }
}

// Fills the pixels whose nearest line is one of lines first .. first +
// count - 1 of a sector, right after they were drawn, while their samples
// are still in the cache. Along the lines' major axis p (rows for the top
// and bottom sectors, columns for the others), the pixel at minor
// coordinate q takes line round(edge coordinate of the line from V through
// it), an affine function of q for a fixed p that grows by at least 1 per
// pixel. So line j owns the pixels from ceil(b(j)) up to ceil(b(j + 1)) - 1,
// b(j) being where that function passes j - 1/2; every group computes each
// b the same way, so every pixel of the frame is written exactly once.
void fill_group_pixels(const FrameTarget& f, int32_t sector, int32_t first, int32_t count,
                       const ViewSample* samples, size_t first_offset, ptrdiff_t spare)
{
    const ViewSetup& s = view_setup;
    GroupLines g;
    gather_group_lines(s.lines.data() + s.sector_first[sector] + first, count, samples, first_offset, spare, &g);
    const int32_t w = f.width, h = f.height, last = first + count - 1;
    const bool middle = sector == SECTOR_TOP || sector == SECTOR_BOTTOM;
    const bool open_below = first == 0, open_above = last == s.sector_lines[sector] - 1;
    const double v_minor = middle ? s.vx : s.vy;
    // Only full groups are thinned near V (a partial one is the last).
    const bool thinned = count == LINE_GROUP;
    const double* inverses = middle ? nullptr : sector == SECTOR_RIGHT ? right_inverse.data() : left_inverse.data();
    const double* reaches = middle ? nullptr : sector == SECTOR_RIGHT ? right_reach.data() : left_reach.data();
    const int8_t* levels = major_levels[sector].data();
    const int32_t p_lo = std::max(g.p_lo, 0), p_hi = std::min(g.p_hi, (middle ? h : w) - 1);
    for (int32_t p = p_lo; p <= p_hi; p++) {
        int32_t q_lo = 0, q_hi = h - 1;
        double inverse, reach;
        if (middle) {
            const RowSectors& r = row_sectors[(size_t)p];
            if (r.middle != sector)
                continue;
            q_lo = r.left_to + 1;
            q_hi = r.right_from - 1;
            inverse = r.inverse_reach;
            reach = r.reach;
        } else {
            inverse = inverses[p];
            if (!(inverse > 0.0))
                continue;
            reach = reaches[p];
        }
        // The pixels this group owns, then each one's line among those of
        // this row's level (clamped to the group at the ends, where rounding
        // may differ by one line). Boundaries between groups lie half way
        // between the nearest lines of the row's level on either side; a
        // full group is on at least one side of each, so both agree on it.
        const int32_t boundary_level = levels[p];
        const int32_t level = thinned ? boundary_level : 0;
        const double half = boundary_level ? (double)(1 << (boundary_level - 1)) : 0.5;
        const double offset = v_minor - v_minor * inverse;
        const int32_t q0 = std::max(open_below ? INT32_MIN : ceil_to_int(offset + (first - half) * inverse), q_lo);
        const int32_t q1 = std::min(open_above ? INT32_MAX : ceil_to_int(offset + (last + 1 - half) * inverse) - 1, q_hi);
        if (q0 > q1)
            continue;
        if (level > 0) {
            fill_thinned_span(f, g, sector, count, level, p, q0, q1, v_minor + (q0 - v_minor) * reach - first, reach);
            continue;
        }
        const double at0 = v_minor + (q0 - v_minor) * reach + 0.5 - first;
        const bool full = p >= g.full_lo && p <= g.full_hi;
        if (middle) {
            if (full)
                fill_middle_row<true>(f, g, count, p, q0, q1, at0, reach);
            else
                fill_middle_row<false>(f, g, count, p, q0, q1, at0, reach);
        } else if (full) {
            fill_side_column<true>(f, g, sector, count, p, q0, q1, at0, reach);
        } else {
            fill_side_column<false>(f, g, sector, count, p, q0, q1, at0, reach);
        }
    }
}

int32_t choose_thread_count()
{
    int32_t wanted = get_render_threads();
    if (wanted <= 0)
        wanted = (int32_t)std::max(1u, std::thread::hardware_concurrency());
    return std::clamp(wanted, 1, 64);
}

}  // namespace

void render_view()
{
    const FrameTarget* target = get_frame_target();
    if (!target)
        return;
    const FrameTarget f = *target;
    if (!view_camera.valid) {
        fill_fog(f);
        return;
    }
    // The workers wake while the lines are set up.
    const int32_t workers = reserve_render_workers(choose_thread_count());
    size_t group_span = 0;
    try {
        build_view_setup(&view_setup, f.width, f.height);
        right_inverse.assign((size_t)f.width, 0.0);
        left_inverse.assign((size_t)f.width, 0.0);
        right_reach.assign((size_t)f.width, 0.0);
        left_reach.assign((size_t)f.width, 0.0);
        for (int32_t sector = 0; sector < SECTOR_COUNT; sector++) {
            const bool middle = sector == SECTOR_TOP || sector == SECTOR_BOTTOM;
            major_levels[sector].resize((size_t)(middle ? f.height : f.width));
        }
        // Groups go out dearest first, so that the cheap ones even out the
        // workers' ends; a line costs its samples and a walk of the map.
        line_groups.clear();
        for (int32_t sector = 0; sector < SECTOR_COUNT; sector++)
            for (int32_t j = 0; j < view_setup.sector_lines[sector]; j += LINE_GROUP) {
                int32_t count = std::min(LINE_GROUP, view_setup.sector_lines[sector] - j), cost = 0;
                const ViewLine* lines = view_setup.lines.data() + view_setup.sector_first[sector] + j;
                for (int32_t k = 0; k < count; k++)
                    cost += lines[k].count + 200;
                // Lines lie in the slots in their order.
                const size_t first_offset = lines[0].offset;
                const size_t span = lines[count - 1].offset + (size_t)lines[count - 1].count - first_offset;
                line_groups.push_back({sector, j, count, cost, first_offset});
                group_span = std::max(group_span, span);
            }
        std::stable_sort(line_groups.begin(), line_groups.end(),
                         [](const LineGroup& a, const LineGroup& b) { return a.cost > b.cost; });
        row_sectors.resize((size_t)f.height);
    } catch (const std::bad_alloc&) {
        fill_fog(f);
        return;
    }
    for (int32_t i = 0; i < workers; i++) {
        if (!worker_samples[i].reserve(group_span + 1)) {
            fill_fog(f);
            return;
        }
        worker_samples[i].data()[group_span] = ViewSample{get_fog_rgb(), INFINITY};
    }
    const double vx = view_setup.vx;
    for (int32_t x = 0; x < f.width; x++) {
        // How far along the line from V through column x the right or left
        // edge lies, inverted.
        if (x > vx) {
            right_inverse[(size_t)x] = (x - vx) / (f.width - 1 - vx);
            right_reach[(size_t)x] = 1.0 / right_inverse[(size_t)x];
        } else {
            left_inverse[(size_t)x] = (vx - x) / vx;
            left_reach[(size_t)x] = 1.0 / left_inverse[(size_t)x];
        }
    }
    for (int32_t sector = 0; sector < SECTOR_COUNT; sector++) {
        if (view_setup.sector_lines[sector] == 0)
            continue;
        const bool middle = sector == SECTOR_TOP || sector == SECTOR_BOTTOM;
        const double v_major = middle ? view_setup.vy : view_setup.vx;
        std::vector<int8_t>& levels = major_levels[sector];
        for (size_t p = 0; p < levels.size(); p++)
            levels[p] = (int8_t)get_line_level(std::fabs((int32_t)p - v_major), view_setup.edge_distance[sector]);
    }
    find_row_sectors(f);

    std::atomic<int32_t> groups_taken{0};
    const int32_t group_count = (int32_t)line_groups.size();
    if (!map_blocks_valid || map_blocks_revision != map_revision) {
        reset_map_blocks(&map_blocks);
        map_blocks_valid = true;
        map_blocks_revision = map_revision;
    }
    run_on_workers([&](int32_t worker) {
        // The lines in groups of neighbours, each group then filling the
        // pixels it owns.
        thread_local LineScratch scratch;
        ViewSample* own = worker_samples[worker].data();
        for (int32_t g; (g = groups_taken.fetch_add(1)) < group_count;) {
            const LineGroup& group = line_groups[(size_t)g];
            const int32_t first = view_setup.sector_first[group.sector] + group.first;
            for (int32_t k = first; k < first + group.count; k++) {
                const ViewLine& line = view_setup.lines[(size_t)k];
                render_view_line(line, &map_blocks, &scratch, own + (line.offset - group.first_offset));
            }
            fill_group_pixels(f, group.sector, group.first, group.count, own, group.first_offset,
                              (ptrdiff_t)group_span);
        }
    });
}
