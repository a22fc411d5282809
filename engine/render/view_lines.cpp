#include "engine/render/view_lines.h"

#include "engine/map/voxel_storage.h"
#include "engine/render/view_state.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

// One solid run of a column: z top .. end - 1, with where its colours lie.
struct ColumnRun {
    int32_t top, end;
    int32_t bottom;     // last z of the coloured top run (top - 1 for none)
    int32_t underside;  // colours just above end, ending at end - 1
    uint32_t slab, next;
};

inline uint32_t read_pool(uint32_t word)
{
    return word < VOXEL_POOL_WORDS ? voxel_pool[word] : 0;
}

// Walks the slab list of a column; stops early on a damaged list.
int decode_column_runs(uint32_t column, ColumnRun* runs)
{
    uint32_t w = column_table[column];
    for (int n = 0; n < 64; n++) {
        if (w >= VOXEL_POOL_WORDS)
            return n;
        const uint8_t* s = reinterpret_cast<const uint8_t*>(&voxel_pool[w]);
        int32_t top = s[1], bottom = s[2];
        if (s[0] == 0) {
            runs[n] = ColumnRun{top, 64, bottom, 0, w, 0};
            return n + 1;
        }
        uint32_t next = w + s[0];
        if (next >= VOXEL_POOL_WORDS)
            return n;
        int32_t air = reinterpret_cast<const uint8_t*>(&voxel_pool[next])[3];
        runs[n] = ColumnRun{top, air, bottom, s[0] - (bottom - top + 2), w, next};
        w = next;
    }
    return 64;
}

// The colour word of voxel z of a run; a hidden voxel shows the colour of
// the surface above it in its run.
inline uint32_t get_run_color(const ColumnRun& r, int32_t z)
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

inline int32_t fog_weight_fast(double t)
{
    if (t >= VIEW_DISTANCE)
        return 256;
    double r = t * (1.0 / VIEW_DISTANCE);
    return (int32_t)(256.0 * r * r);
}

// The walk of one line: samples in ascending slope order (k), written to
// out_color[k * out_step] and out_depth[k * out_step].
struct LineWalk {
    const float* slope;
    const float* unit;
    const float* inverse;
    std::vector<int32_t>* open;
    uint32_t* out_color;
    float* out_depth;
    ptrdiff_t out_step;
    double pz;
    uint32_t fog;

    void draw_samples(const ColumnRun& run, int32_t k0, int32_t k1, double t0, double t1, int32_t side_face)
    {
        const float* sl = slope;
        const float* un = unit;
        const float* inv = inverse;
        uint32_t* oc = out_color;
        float* od = out_depth;
        const ptrdiff_t step = out_step;
        const double z_top = run.top, z_end = run.end, eye = pz;
        int32_t cached_z = -1, cached_face = -1;
        uint32_t cached_rgb = 0;
        for (int32_t k = k0; k <= k1; k++) {
            const double m = sl[k];
            const double z0 = eye + m * t0;
            int32_t z, face;
            double t;
            if (z0 < z_top && m > 0.0) {
                z = run.top;
                face = 4;
                t = (z_top - eye) * inv[k];
            } else if (z0 >= z_end && m < 0.0) {
                z = run.end - 1;
                face = 5;
                t = (z_end - eye) * inv[k];
            } else {
                z = std::clamp(floor_to_int(z0), run.top, run.end - 1);
                face = side_face;
                t = t0;
            }
            t = std::clamp(t, t0, t1);
            if (z != cached_z || face != cached_face) {
                cached_rgb = shade_voxel_color(get_run_color(run, z), face);
                cached_z = z;
                cached_face = face;
            }
            const ptrdiff_t s = k * step;
            oc[s] = blend_fog(cached_rgb, fog, fog_weight_fast(t));
            od[s] = (float)(t * un[k]);
        }
    }

    // Draws the open samples whose rays meet the run inside this column.
    void fill_run(const ColumnRun& run, double t0, double t1, int32_t side_face)
    {
        const double up = run.top - pz, down = run.end - pz;
        const double lo = up > 0.0 ? up / t1 : (t0 > 0.0 ? up / t0 : -INFINITY);
        const double hi = down > 0.0 ? (t0 > 0.0 ? down / t0 : INFINITY) : down / t1;
        std::vector<int32_t>& o = *open;
        if (o.empty() || slope[o.back()] < lo || slope[o.front()] > hi)
            return;
        // Ranges are sorted and so are the slopes: the run meets one stretch
        // of ranges; at most one of them is split.
        size_t i = 0;
        while (i < o.size() && slope[o[i + 1]] < lo)
            i += 2;
        while (i < o.size() && slope[o[i]] <= hi) {
            const int32_t a = o[i], b = o[i + 1];
            const bool from_a = slope[a] >= lo, to_b = slope[b] <= hi;
            int32_t k0 = a, k1 = b;
            // Steps from the covered end cost as much as the samples drawn.
            if (from_a && !to_b) {
                k1 = a - 1;
                while (k1 < b && slope[k1 + 1] <= hi)
                    k1++;
            } else if (!from_a && to_b) {
                k0 = b + 1;
                while (k0 > a && slope[k0 - 1] >= lo)
                    k0--;
            } else if (!from_a && !to_b) {
                k0 = (int32_t)(std::lower_bound(slope + a, slope + b + 1, (float)lo) - slope);
                k1 = (int32_t)(std::upper_bound(slope + a, slope + b + 1, (float)hi) - slope) - 1;
            }
            if (k0 > k1) {
                i += 2;
                continue;
            }
            draw_samples(run, k0, k1, t0, t1, side_face);
            if (k0 > a && k1 < b) {
                o[i + 1] = k0 - 1;
                o.insert(o.begin() + (ptrdiff_t)i + 2, {k1 + 1, b});
                return;
            }
            if (k0 > a) {
                o[i + 1] = k0 - 1;
                i += 2;
            } else if (k1 < b) {
                o[i] = k1 + 1;
                return;
            } else {
                o.erase(o.begin() + (ptrdiff_t)i, o.begin() + (ptrdiff_t)i + 2);
            }
        }
    }
};

}  // namespace

int32_t find_map_top(int32_t y_lo, int32_t y_hi)
{
    int32_t top = 63;
    for (int32_t y = std::max(y_lo, 0); y < std::min(y_hi, MAP_SIZE); y++) {
        const uint64_t* row = &column_solid_mask[(size_t)y * MAP_SIZE];
        uint64_t any = 0;
        // The lowest set bit over the row is its highest solid layer.
        for (int32_t x = 0; x < MAP_SIZE; x++)
            any |= row[x];
        top = std::min(top, any ? std::countr_zero(any) : 63);
    }
    return top;
}

void render_view_line(const ViewSetup&, const ViewLine& line, int32_t map_top_z, LineScratch* scratch,
                      uint32_t* colors, float* depths)
{
    const int32_t n = line.count;
    if (n <= 0)
        return;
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
    // Branch-free so that it runs four samples at a time.
    const float lam_0 = (float)lam0, lam_step = (float)dlam, dz_0 = (float)dz0, dz_step = (float)ddz;
    for (int32_t i = 0; i < n; i++) {
        float lam = std::fabs(lam_0 + lam_step * (float)i), dz = dz_0 + dz_step * (float)i;
        lam += (float)(lam < 1e-9f) * 1e-9f;
        float inv = 1.0f / lam;
        unit[i] = inv;
        slope[i] = dz * inv;
        inverse[i] = lam / (dz + (float)(dz == 0.0f) * 1e-30f);
    }
    // The walk wants ascending slopes; samples then go out in reverse.
    const bool ascending = slope[0] <= slope[n - 1];
    if (!ascending) {
        std::reverse(slope, slope + n);
        std::reverse(unit, unit + n);
        std::reverse(inverse, inverse + n);
    }
    // Rounding may leave the order a hair off near V; the walk needs it exact.
    bool ordered = true;
    for (int32_t k = 1; k < n; k++)
        ordered &= slope[k] >= slope[k - 1];
    if (!ordered)
        for (int32_t k = 1; k < n; k++)
            slope[k] = std::max(slope[k], slope[k - 1]);

    const ptrdiff_t step = ascending ? 1 : -1;
    const size_t k0_slot = ascending ? line.offset : line.offset + (size_t)(n - 1);
    scratch->open.assign({0, n - 1});
    LineWalk walk{slope, unit, inverse, &scratch->open, colors + k0_slot, depths + k0_slot, step, c.pos[2],
                  get_fog_rgb()};

    // The part of the horizontal ray inside the map's columns.
    const double px = c.pos[0], py = c.pos[1], hx = line.h[0], hy = line.h[1];
    double t_in = 0.0, t_out = VIEW_DISTANCE;
    int32_t entry_face = 4;
    auto clip_axis = [&](double p, double h, int32_t face_plus) {
        if (h == 0.0) {
            if (!(p >= 0.0 && p < MAP_SIZE))
                t_out = -1.0;
            return;
        }
        double a = (0.0 - p) / h, b = (MAP_SIZE - p) / h;
        if (a > b)
            std::swap(a, b);
        if (a > t_in) {
            t_in = a;
            entry_face = h > 0.0 ? face_plus : face_plus + 1;
        }
        t_out = std::min(t_out, b);
    };
    clip_axis(px, hx, 0);
    clip_axis(py, hy, 2);

    std::vector<int32_t>& open = scratch->open;
    if (t_in < t_out) {
        double sx = px + hx * t_in, sy = py + hy * t_in;
        int32_t ix = std::clamp((int32_t)std::floor(sx + hx * 1e-7), 0, MAP_SIZE - 1);
        int32_t iy = std::clamp((int32_t)std::floor(sy + hy * 1e-7), 0, MAP_SIZE - 1);
        const int32_t step_x = hx > 0.0 ? 1 : -1, step_y = hy > 0.0 ? 1 : -1;
        const double dtx = hx != 0.0 ? std::fabs(1.0 / hx) : INFINITY;
        const double dty = hy != 0.0 ? std::fabs(1.0 / hy) : INFINITY;
        double next_tx = hx > 0.0 ? (ix + 1 - px) / hx : hx < 0.0 ? (ix - px) / hx : INFINITY;
        double next_ty = hy > 0.0 ? (iy + 1 - py) / hy : hy < 0.0 ? (iy - py) / hy : INFINITY;
        double t0 = t_in;
        int32_t side_face = entry_face;
        const double pz = c.pos[2];
        const double map_top = map_top_z;
        ColumnRun runs[64];
        for (;;) {
            double t1 = std::min(std::min(next_tx, next_ty), t_out);
            if (t1 > t0) {
                const double m_lo = slope[open.front()], m_hi = slope[open.back()];
                double z_a = pz + std::min(m_lo * t0, m_lo * t1), z_b = pz + std::max(m_hi * t0, m_hi * t1);
                uint32_t column = (uint32_t)iy * MAP_SIZE + (uint32_t)ix;
                if (z_b >= 0.0 && z_a < 64.0) {
                    int32_t z_lo = std::max(0, floor_to_int(std::max(z_a, 0.0)));
                    int32_t z_hi = std::min(63, floor_to_int(std::min(z_b, 63.0)));
                    uint64_t span = (~0ull >> (63 - z_hi)) & (~0ull << z_lo);
                    if (column_solid_mask[column] & span) {
                        int32_t count = decode_column_runs(column, runs);
                        // Nearest first: the run at the eye's height, then the
                        // runs below it downwards and those above it upwards
                        // (these two groups are met by disjoint sets of rays).
                        int32_t first_below = 0;
                        while (first_below < count && runs[first_below].end <= pz)
                            first_below++;
                        int32_t i = first_below;
                        if (i < count && runs[i].top <= pz)
                            walk.fill_run(runs[i++], t0, t1, side_face);
                        for (; i < count && !open.empty(); i++)
                            walk.fill_run(runs[i], t0, t1, side_face);
                        for (i = first_below - 1; i >= 0 && !open.empty(); i--)
                            walk.fill_run(runs[i], t0, t1, side_face);
                        if (open.empty())
                            break;
                    }
                }
                // Open rays that only rise and already pass above the highest
                // voxel of the map meet nothing more.
                const double m_top = slope[open.back()];
                if (m_top <= 0.0 && pz + m_top * t1 < map_top)
                    break;
            }
            if (t1 >= t_out)
                break;
            if (next_tx < next_ty) {
                ix += step_x;
                t0 = next_tx;
                next_tx += dtx;
                side_face = step_x > 0 ? 0 : 1;
            } else {
                iy += step_y;
                t0 = next_ty;
                next_ty += dty;
                side_face = step_y > 0 ? 2 : 3;
            }
            if ((uint32_t)ix >= (uint32_t)MAP_SIZE || (uint32_t)iy >= (uint32_t)MAP_SIZE)
                break;
        }
    }
    // Whatever is still open sees nothing within the view distance.
    const uint32_t fog = walk.fog;
    for (size_t i = 0; i < open.size(); i += 2)
        for (int32_t k = open[i]; k <= open[i + 1]; k++) {
            walk.out_color[k * step] = fog;
            walk.out_depth[k * step] = INFINITY;
        }
}
