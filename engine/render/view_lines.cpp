#include "engine/render/view_lines.h"

#include "engine/map/voxel_storage.h"
#include "engine/render/view_state.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// One solid run of a column, z top .. end - 1, from the column's solidity
// bits; where its colours lie is looked up only when it is drawn.
struct ColumnRun {
    int32_t top, end;
};

// Where a run's colours lie in its slab.
struct RunColors {
    int32_t top, end;
    int32_t bottom;     // last z of the coloured top run (top - 1 for none)
    int32_t underside;  // colours just above end, ending at end - 1
    uint32_t slab, next;
};

inline uint32_t read_pool(uint32_t word)
{
    return word < VOXEL_POOL_WORDS ? voxel_pool[word] : 0;
}

// Finds the slab of the run that holds z; stops on a damaged list.
RunColors find_run_colors(uint32_t column, int32_t z)
{
    uint32_t w = column_table[column];
    for (int n = 0; n < 64 && w < VOXEL_POOL_WORDS; n++) {
        const uint8_t* s = reinterpret_cast<const uint8_t*>(&voxel_pool[w]);
        int32_t top = s[1], bottom = s[2];
        if (s[0] == 0)
            return RunColors{top, 64, bottom, 0, w, 0};
        uint32_t next = w + s[0];
        if (next >= VOXEL_POOL_WORDS)
            break;
        int32_t air = reinterpret_cast<const uint8_t*>(&voxel_pool[next])[3];
        if (z < air)
            return RunColors{top, air, bottom, s[0] - (bottom - top + 2), w, next};
        w = next;
    }
    return RunColors{0, 0, -1, 0, 0, 0};
}

// The colour word of voxel z of a run; a hidden voxel shows the colour of
// the surface above it in its run.
inline uint32_t get_run_color(const RunColors& r, int32_t z)
{
    if (z >= r.top && z <= r.bottom)
        return read_pool(r.slab + 1 + (uint32_t)(z - r.top));
    if (r.underside > 0 && z < r.end && z >= r.end - r.underside)
        return read_pool(r.next - (uint32_t)(r.end - z));
    if (r.bottom >= r.top)
        return read_pool(r.slab + 1 + (uint32_t)(r.bottom - r.top));
    if (r.underside > 0)
        return read_pool(r.next - (uint32_t)r.underside);
    return 0;
}

inline int32_t fog_weight_fast(float t)
{
    if (t >= (float)VIEW_DISTANCE)
        return 256;
    return (int32_t)(t * t * (float)(256.0 / (VIEW_DISTANCE * VIEW_DISTANCE)));
}

// c * (256 - w) + fog * w, two channels at a time.
inline uint32_t fade(uint32_t c, uint32_t fog, uint32_t w)
{
    uint32_t keep = 256 - w;
    uint32_t rb = ((c & 0xFF00FF) * keep + (fog & 0xFF00FF) * w) >> 8 & 0xFF00FF;
    uint32_t g = ((c & 0xFF00) * keep + (fog & 0xFF00) * w) >> 8 & 0xFF00;
    return rb | g;
}

// In ascending slopes[a .. b]: the first index whose slope is at least
// value (b + 1 when none), searched from a outwards; so a boundary close to
// a costs a few steps, one far away a binary search.
inline int32_t find_first_at_least(const float* slopes, int32_t a, int32_t b, float value)
{
    if (b < a || slopes[b] < value)
        return b + 1;  // often so: the bottom of a run no ray reaches
    int32_t lo = a, step = 1;
    while (lo <= b && slopes[lo] < value) {
        a = lo + 1;
        lo += step;
        step *= 2;
    }
    return (int32_t)(std::lower_bound(slopes + a, slopes + std::min(lo, b + 1), value) - slopes);
}

// In ascending slopes[a .. b]: the last index whose slope is at most value
// (a - 1 when none), searched from b inwards.
inline int32_t find_last_at_most(const float* slopes, int32_t a, int32_t b, float value)
{
    if (b < a || slopes[a] > value)
        return a - 1;
    int32_t hi = b, step = 1;
    while (hi >= a && slopes[hi] > value) {
        b = hi - 1;
        hi -= step;
        step *= 2;
    }
    return (int32_t)(std::upper_bound(slopes + std::max(hi, a - 1) + 1, slopes + b + 1, value) - slopes) - 1;
}

// std::nextafter towards +infinity, without the library call.
inline float next_float_up(float v)
{
    if (!(v < INFINITY))
        return v;  // +infinity and NaN stay
    if (v == 0.0f)
        return std::numeric_limits<float>::denorm_min();
    uint32_t bits = std::bit_cast<uint32_t>(v);
    return std::bit_cast<float>(v > 0.0f ? bits + 1 : bits - 1);
}

// std::nextafter towards -infinity.
inline float next_float_down(float v)
{
    return -next_float_up(-v);
}

// The samples that no run has covered yet: sorted, disjoint ranges a .. b
// as pairs of entries. Ranges lie at least one covered sample apart, so n
// samples need at most n + 1 entries.
struct OpenRanges {
    int32_t* at;
    int32_t size;  // entries, two per range

    bool empty() const { return size == 0; }
    int32_t front() const { return at[0]; }
    int32_t back() const { return at[size - 1]; }
    void insert(int32_t i, int32_t a, int32_t b)
    {
        memmove(at + i + 2, at + i, (size_t)(size - i) * sizeof *at);
        at[i] = a;
        at[i + 1] = b;
        size += 2;
    }
    void erase(int32_t i)
    {
        memmove(at + i, at + i + 2, (size_t)(size - i - 2) * sizeof *at);
        size -= 2;
    }
};

// The walk of one line: samples in ascending slope order (k), written to
// out[k * out_step].
struct LineWalk {
    const float* slope;
    const float* unit;
    const float* inverse;
    OpenRanges open;
    ViewSample* out;
    ptrdiff_t out_step;
    float pz;
    uint32_t fog;
    uint32_t column;

    // Samples k0 .. k1 meet a face of constant height: the top (rays going
    // down) or the underside (rays going up).
    void draw_flat(int32_t k0, int32_t k1, uint32_t rgb, float height, float t0, float t1)
    {
        const ptrdiff_t step = out_step;
        for (int32_t k = k0; k <= k1; k++) {
            float t = std::clamp(height * inverse[k], t0, t1);
            int32_t w = fog_weight_fast(t);
            out[k * step] = ViewSample{w ? fade(rgb, fog, (uint32_t)w) : rgb, t * unit[k]};
        }
    }

    // The side face: one distance, one fog weight, a colour per voxel.
    void draw_side(const ColumnRun& run, const RunColors& colors, int32_t k0, int32_t k1, float t0,
                   int32_t side_face)
    {
        const int32_t w = fog_weight_fast(t0);
        const ptrdiff_t step = out_step;
        int32_t cached_z = -1;
        uint32_t rgb = 0;
        for (int32_t k = k0; k <= k1; k++) {
            // Truncated: below 0 the clamp to run.top (0 or more) gives the
            // floor's result.
            int32_t z = std::clamp((int32_t)(pz + slope[k] * t0), run.top, run.end - 1);
            if (z != cached_z) {
                cached_z = z;
                rgb = shade_voxel_color(get_run_color(colors, z), side_face);
                if (w)
                    rgb = fade(rgb, fog, (uint32_t)w);
            }
            out[k * step] = ViewSample{rgb, t0 * unit[k]};
        }
    }

    void draw_samples(const ColumnRun& run, int32_t k0, int32_t k1, float t0, float t1, int32_t side_face)
    {
        // Heights at the front face rise with k, so the samples split into
        // those over the top, those on the side and those under the bottom.
        const float top = (float)run.top - pz, end = (float)run.end - pz;
        int32_t side0, side1;
        if (t0 > 0.0f) {
            side0 = find_first_at_least(slope, k0, k1, top / t0);
            side1 = find_first_at_least(slope, side0, k1, end / t0);
        } else {
            // In the eye's own column every ray starts at the eye's height.
            side0 = top > 0.0f ? k1 + 1 : k0;
            side1 = end > 0.0f ? k1 + 1 : side0;
        }
        RunColors colors = find_run_colors(column, run.top);
        if (side0 > k0)
            draw_flat(k0, side0 - 1, shade_voxel_color(get_run_color(colors, run.top), 4), top, t0, t1);
        if (side1 <= k1)
            draw_flat(side1, k1, shade_voxel_color(get_run_color(colors, run.end - 1), 5), end, t0, t1);
        if (side0 < side1)
            draw_side(run, colors, side0, side1 - 1, t0, side_face);
    }

    // Draws the open samples whose rays meet the run inside this column.
    // inv0 and inv1 are 1 / t0 and 1 / t1 (inv0 infinite at t0 = 0). Most
    // runs meet no open ray: that is found here, without a call.
    inline void fill_run(const ColumnRun& run, float t0, float t1, float inv0, float inv1, int32_t side_face)
    {
        const float up = (float)run.top - pz, down = (float)run.end - pz;
        const float lo = up > 0.0f ? up * inv1 : (t0 > 0.0f ? up * inv0 : -INFINITY);
        const float hi = down > 0.0f ? (t0 > 0.0f ? down * inv0 : INFINITY) : down * inv1;
        if (open.empty() || slope[open.back()] < lo || slope[open.front()] > hi)
            return;
        fill_open_ranges(run, t0, t1, lo, hi, side_face);
    }

    // The open rays with slopes lo .. hi meet the run.
    void fill_open_ranges(const ColumnRun& run, float t0, float t1, float lo, float hi, int32_t side_face)
    {
        OpenRanges& o = open;
        // Ranges are sorted and so are the slopes: the run meets one stretch
        // of ranges; at most one of them is split.
        int32_t i = 0;
        while (i < o.size && slope[o.at[i + 1]] < lo)
            i += 2;
        while (i < o.size && slope[o.at[i]] <= hi) {
            const int32_t a = o.at[i], b = o.at[i + 1];
            const bool from_a = slope[a] >= lo, to_b = slope[b] <= hi;
            // Searched from the covered end: runs usually cover a few
            // samples next to what is already drawn.
            int32_t k0 = a, k1 = b;
            if (from_a && !to_b) {
                k1 = find_first_at_least(slope, a, b, next_float_up(hi)) - 1;
            } else if (!from_a && to_b) {
                k0 = find_last_at_most(slope, a, b, next_float_down(lo)) + 1;
            } else if (!from_a && !to_b) {
                k0 = (int32_t)(std::lower_bound(slope + a, slope + b + 1, lo) - slope);
                k1 = (int32_t)(std::upper_bound(slope + a, slope + b + 1, hi) - slope) - 1;
            }
            if (k0 > k1) {
                i += 2;
                continue;
            }
            draw_samples(run, k0, k1, t0, t1, side_face);
            if (k0 > a && k1 < b) {
                o.at[i + 1] = k0 - 1;
                o.insert(i + 2, k1 + 1, b);
                return;
            }
            if (k0 > a) {
                o.at[i + 1] = k0 - 1;
                i += 2;
            } else if (k1 < b) {
                o.at[i] = k1 + 1;
                return;
            } else {
                o.erase(i);
            }
        }
    }

    // Whatever is still open sees nothing within the view distance.
    void fill_open_with_fog()
    {
        for (int32_t i = 0; i < open.size; i += 2) {
            ViewSample* first = out_step > 0 ? out + open.at[i] : out - open.at[i + 1];
            std::fill(first, first + (open.at[i + 1] - open.at[i] + 1), ViewSample{fog, INFINITY});
        }
    }
};

}  // namespace

void reset_map_blocks(MapBlocks* blocks)
{
    for (std::atomic<uint8_t>& top : blocks->top)
        top.store(NO_BLOCK_TOP, std::memory_order_relaxed);
}

namespace {

int32_t get_block_top(MapBlocks* blocks, int32_t bx, int32_t by)
{
    std::atomic<uint8_t>& slot = blocks->top[by * BLOCKS_ACROSS + bx];
    uint8_t top = slot.load(std::memory_order_relaxed);
    if (top != NO_BLOCK_TOP)
        return top;
    // The lowest set bit over the block's columns is its highest layer.
    uint64_t any = 0;
    for (int32_t y = by * BLOCK_SIZE; y < (by + 1) * BLOCK_SIZE; y++) {
        const uint64_t* row = &column_solid_mask[(size_t)y * MAP_SIZE + (size_t)bx * BLOCK_SIZE];
        for (int32_t x = 0; x < BLOCK_SIZE; x++)
            any |= row[x];
    }
    top = (uint8_t)(any ? std::countr_zero(any) : 63);
    slot.store(top, std::memory_order_relaxed);
    return top;
}

}  // namespace

namespace {

// The rays of a line's samples, made ascending in slope (vertical per
// horizontal unit): ascending says whether sample k of the walk is sample k
// of the line or sample n - 1 - k.
bool set_up_line_rays(const ViewLine& line, LineScratch* scratch)
{
    const int32_t n = line.count;
    const RenderCamera& c = view_camera;
    scratch->slope.resize((size_t)n);
    scratch->unit.resize((size_t)n);
    scratch->inverse.resize((size_t)n);
    float* slope = scratch->slope.data();
    float* unit = scratch->unit.data();
    float* inverse = scratch->inverse.data();

    // The ray of screen point q is forward + (qx - cx) / f * right +
    // (qy - cy) / f * down; its depth per unit of length along it is 1
    // (forward is a unit vector), so 1 / (its horizontal length along h) is
    // the depth per horizontal unit. Both parts are linear along the line.
    auto ray_at = [&](double p, double* lam, double* dz) {
        double minor = line.e_minor + line.slope * (p - line.e_major);
        double qx = line.axis == 0 ? p : minor, qy = line.axis == 0 ? minor : p;
        double u = (qx - c.cx) / c.focal, w = (qy - c.cy) / c.focal;
        double d[3];
        for (int i = 0; i < 3; i++)
            d[i] = c.forward[i] + u * c.right[i] + w * c.down[i];
        *lam = d[0] * line.h[0] + d[1] * line.h[1];
        *dz = d[2];
    };
    double lam0, dz0, lam1, dz1;
    ray_at(line.p_lo, &lam0, &dz0);
    ray_at(line.p_lo + 1.0, &lam1, &dz1);
    const double dlam = lam1 - lam0, ddz = dz1 - dz0;
    const float lam_0 = (float)lam0, lam_step = (float)dlam, dz_0 = (float)dz0, dz_step = (float)ddz;
    // Branch-free so that it runs four samples at a time.
    auto slope_at = [&](int32_t i) {
        float lam = std::fabs(lam_0 + lam_step * (float)i), dz = dz_0 + dz_step * (float)i;
        lam += (float)(lam < 1e-9f) * 1e-9f;
        return dz * (1.0f / lam);
    };
    // The walk wants ascending slopes: a descending line is stored from its
    // far end.
    const bool ascending = slope_at(0) <= slope_at(n - 1);
    auto store_ray = [&](int32_t k, int32_t i) {
        float lam = std::fabs(lam_0 + lam_step * (float)i), dz = dz_0 + dz_step * (float)i;
        lam += (float)(lam < 1e-9f) * 1e-9f;
        float inv = 1.0f / lam;
        unit[k] = inv;
        slope[k] = dz * inv;
        inverse[k] = lam / (dz + (float)(dz == 0.0f) * 1e-30f);  // 1 / slope, never dividing by 0
    };
    if (ascending)
        for (int32_t k = 0; k < n; k++)
            store_ray(k, k);
    else
        for (int32_t k = 0; k < n; k++)
            store_ray(k, n - 1 - k);
    // Rounding may leave the order a hair off near V; the walk needs it exact.
    int32_t disorder = 0;
    for (int32_t k = 1; k < n; k++)
        disorder += slope[k] < slope[k - 1];
    if (disorder)
        for (int32_t k = 1; k < n; k++)
            slope[k] = std::max(slope[k], slope[k - 1]);
    return ascending;
}

// The stretch of a horizontal ray inside the map's columns, and the face
// through which it enters them (4, the top, when it starts inside).
struct MapStretch {
    double t_in, t_out;
    int32_t entry_face;
};

MapStretch clip_to_map(double px, double py, double hx, double hy)
{
    MapStretch m{0.0, VIEW_DISTANCE, 4};
    auto clip_axis = [&](double p, double h, int32_t face_plus) {
        if (h == 0.0) {
            if (!(p >= 0.0 && p < MAP_SIZE))
                m.t_out = -1.0;
            return;
        }
        double a = (0.0 - p) / h, b = (MAP_SIZE - p) / h;
        if (a > b)
            std::swap(a, b);
        if (a > m.t_in) {
            m.t_in = a;
            m.entry_face = h > 0.0 ? face_plus : face_plus + 1;
        }
        m.t_out = std::min(m.t_out, b);
    };
    clip_axis(px, hx, 0);
    clip_axis(py, hy, 2);
    return m;
}

// The cell-by-cell walk of a horizontal ray from the camera along h: the
// cell it is in and the distances at which it crosses into the next cell
// in x and in y.
struct CellWalk {
    double px, py, hx, hy;
    int32_t step_x, step_y;
    double dtx, dty;
    int32_t ix, iy;
    double next_tx, next_ty;

    CellWalk(double px_, double py_, double hx_, double hy_)
        : px(px_), py(py_), hx(hx_), hy(hy_), step_x(hx_ > 0.0 ? 1 : -1), step_y(hy_ > 0.0 ? 1 : -1),
          dtx(hx_ != 0.0 ? std::fabs(1.0 / hx_) : INFINITY), dty(hy_ != 0.0 ? std::fabs(1.0 / hy_) : INFINITY),
          ix(0), iy(0), next_tx(INFINITY), next_ty(INFINITY)
    {
    }

    // The cell the ray is in just after distance t.
    void enter_at(double t)
    {
        double sx = px + hx * t, sy = py + hy * t;
        // Called only where the ray is at the map, well inside the int range.
        ix = std::clamp(floor_to_int(sx + hx * 1e-7), 0, MAP_SIZE - 1);
        iy = std::clamp(floor_to_int(sy + hy * 1e-7), 0, MAP_SIZE - 1);
        next_tx = hx > 0.0 ? (ix + 1 - px) / hx : hx < 0.0 ? (ix - px) / hx : INFINITY;
        next_ty = hy > 0.0 ? (iy + 1 - py) / hy : hy < 0.0 ? (iy - py) / hy : INFINITY;
    }

    // Into the next cell: sets t0 to where it starts and returns the face
    // entered; false when that cell is outside the map.
    bool step(double* t0, int32_t* face)
    {
        if (next_tx < next_ty) {
            ix += step_x;
            *t0 = next_tx;
            next_tx += dtx;
            *face = step_x > 0 ? 0 : 1;
        } else {
            iy += step_y;
            *t0 = next_ty;
            next_ty += dty;
            *face = step_y > 0 ? 2 : 3;
        }
        return (uint32_t)ix < (uint32_t)MAP_SIZE && (uint32_t)iy < (uint32_t)MAP_SIZE;
    }

    // Where the ray leaves block (bx, by) through x and through y.
    void get_block_exits(int32_t bx, int32_t by, double* exit_x, double* exit_y) const
    {
        *exit_x = hx > 0.0 ? ((bx + 1) * BLOCK_SIZE - px) / hx : hx < 0.0 ? (bx * BLOCK_SIZE - px) / hx : INFINITY;
        *exit_y = hy > 0.0 ? ((by + 1) * BLOCK_SIZE - py) / hy : hy < 0.0 ? (by * BLOCK_SIZE - py) / hy : INFINITY;
    }

    bool is_inside_map_after(double t) const
    {
        double sx = px + hx * t + hx * 1e-7, sy = py + hy * t + hy * 1e-7;
        return sx >= 0.0 && sx < MAP_SIZE && sy >= 0.0 && sy < MAP_SIZE;
    }
};

enum BlockSkip { BLOCK_ENTERED, BLOCK_PASSED, WALK_ENDS };

// A block whose highest voxel lies below every open ray, all the way
// through it, is passed in one step.
BlockSkip pass_clear_block(CellWalk* cells, MapBlocks* blocks, double pz, double m_hi, double t_out, double* t0,
                           int32_t* side_face)
{
    const int32_t bx = cells->ix >> BLOCK_SHIFT, by = cells->iy >> BLOCK_SHIFT;
    const double block_top = get_block_top(blocks, bx, by);
    if (!(pz + m_hi * *t0 < block_top))
        return BLOCK_ENTERED;
    double exit_x, exit_y;
    cells->get_block_exits(bx, by, &exit_x, &exit_y);
    double t_exit = std::min(std::min(exit_x, exit_y), t_out);
    if (!(t_exit > *t0 && pz + m_hi * t_exit < block_top))
        return BLOCK_ENTERED;
    if (t_exit >= t_out)
        return WALK_ENDS;
    *t0 = t_exit;
    *side_face = exit_x < exit_y ? (cells->step_x > 0 ? 0 : 1) : (cells->step_y > 0 ? 2 : 3);
    cells->enter_at(*t0);
    // Leaving the map ends the walk.
    return cells->is_inside_map_after(*t0) ? BLOCK_PASSED : WALK_ENDS;
}

// The solid runs of a column that reach into layers z_lo .. z_hi, top down;
// at most 32.
int32_t collect_column_runs(uint64_t solid, int32_t z_lo, int32_t z_hi, ColumnRun runs[32])
{
    int32_t count = 0;
    for (uint64_t bits = solid; bits && count < 32;) {
        int32_t top = std::countr_zero(bits);
        uint64_t filled = bits | ((1ull << top) - 1);
        int32_t end = ~filled ? std::countr_zero(~filled) : 64;
        if (end > z_lo && top <= z_hi)
            runs[count++] = ColumnRun{top, end};
        if (end >= 64 || top > z_hi)
            break;
        bits &= ~0ull << end;
    }
    return count;
}

// The walk's distances as floats: 1 / t0 is kept from the column before,
// whose end is this one's start.
struct ColumnSpan {
    double inv_at = -1.0;  // the distance inv_t0 belongs to
    float inv_t0 = 0.0f;
};

// Draws what the open rays meet in the column between t0 and t1.
void draw_column(LineWalk* walk, uint32_t column, double pz, double t0, double t1, int32_t side_face,
                 ColumnSpan* span)
{
    const OpenRanges& open = walk->open;
    const double m_lo = walk->slope[open.front()], m_hi = walk->slope[open.back()];
    double z_a = pz + std::min(m_lo * t0, m_lo * t1), z_b = pz + std::max(m_hi * t0, m_hi * t1);
    if (!(z_b >= 0.0 && z_a < 64.0))
        return;
    int32_t z_lo = (int32_t)std::max(z_a, 0.0), z_hi = (int32_t)std::min(z_b, 63.0);  // both 0 or more
    uint64_t layers = (~0ull >> (63 - z_hi)) & (~0ull << z_lo);
    uint64_t solid = column_solid_mask[column];
    if (!(solid & layers))
        return;
    ColumnRun runs[32];
    const int32_t count = collect_column_runs(solid, z_lo, z_hi, runs);
    walk->column = column;
    const float ft0 = (float)t0, ft1 = (float)t1;
    if (t0 != span->inv_at) {
        span->inv_at = t0;
        span->inv_t0 = t0 > 0.0 ? 1.0f / ft0 : INFINITY;
    }
    const float inv_t0 = span->inv_t0, inv_t1 = 1.0f / ft1;
    // Nearest first: the run at the eye's height, then the runs below it
    // downwards and those above it upwards (these two groups are met by
    // disjoint sets of rays).
    int32_t first_below = 0;
    while (first_below < count && runs[first_below].end <= pz)
        first_below++;
    int32_t i = first_below;
    if (i < count && runs[i].top <= pz)
        walk->fill_run(runs[i++], ft0, ft1, inv_t0, inv_t1, side_face);
    for (; i < count && !open.empty(); i++)
        walk->fill_run(runs[i], ft0, ft1, inv_t0, inv_t1, side_face);
    for (i = first_below - 1; i >= 0 && !open.empty(); i--)
        walk->fill_run(runs[i], ft0, ft1, inv_t0, inv_t1, side_face);
    // The next column starts where this one ends.
    span->inv_at = t1;
    span->inv_t0 = inv_t1;
}

// Walks the line's horizontal ray through the map until every sample is
// drawn or the ray leaves the map or the view distance.
void walk_line_cells(const ViewLine& line, MapBlocks* blocks, LineWalk* walk)
{
    const RenderCamera& c = view_camera;
    const MapStretch stretch = clip_to_map(c.pos[0], c.pos[1], line.h[0], line.h[1]);
    if (!(stretch.t_in < stretch.t_out))
        return;
    const double t_out = stretch.t_out, pz = c.pos[2];
    const OpenRanges& open = walk->open;
    CellWalk cells(c.pos[0], c.pos[1], line.h[0], line.h[1]);
    cells.enter_at(stretch.t_in);
    double t0 = stretch.t_in;
    int32_t side_face = stretch.entry_face;
    int32_t block = -1;
    ColumnSpan span;
    for (;;) {
        // Tried as the walk enters a block.
        const int32_t at_block = (cells.iy >> BLOCK_SHIFT) * BLOCKS_ACROSS + (cells.ix >> BLOCK_SHIFT);
        if (at_block != block) {
            block = at_block;
            const BlockSkip skip = pass_clear_block(&cells, blocks, pz, walk->slope[open.back()], t_out, &t0,
                                                    &side_face);
            if (skip == WALK_ENDS)
                break;
            if (skip == BLOCK_PASSED) {
                block = -1;
                continue;
            }
        }
        const double t1 = std::min(std::min(cells.next_tx, cells.next_ty), t_out);
        if (t1 > t0) {
            draw_column(walk, (uint32_t)cells.iy * MAP_SIZE + (uint32_t)cells.ix, pz, t0, t1, side_face, &span);
            if (open.empty())
                break;
        }
        if (t1 >= t_out || !cells.step(&t0, &side_face))
            break;
    }
}

}  // namespace

void render_view_line(const ViewLine& line, MapBlocks* blocks, LineScratch* scratch, ViewSample* line_samples)
{
    const int32_t n = line.count;
    if (n <= 0)
        return;
    const bool ascending = set_up_line_rays(line, scratch);
    scratch->open.resize((size_t)n + 2);
    scratch->open[0] = 0;
    scratch->open[1] = n - 1;
    const size_t k0_slot = ascending ? 0 : (size_t)(n - 1);
    LineWalk walk{scratch->slope.data(), scratch->unit.data(), scratch->inverse.data(), {scratch->open.data(), 2},
                  line_samples + k0_slot, ascending ? 1 : -1, (float)view_camera.pos[2], get_fog_rgb(), 0};
    walk_line_cells(line, blocks, &walk);
    walk.fill_open_with_fog();
}
