#include "engine/render/render_view.h"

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

// A barrier between the phases of one frame; workers spin with yields, as
// each phase lasts a fraction of a millisecond to a few.
class PhaseBarrier {
public:
    explicit PhaseBarrier(int32_t count) : count_(count) {}
    void wait()
    {
        int32_t generation = generation_.load(std::memory_order_acquire);
        if (arrived_.fetch_add(1, std::memory_order_acq_rel) + 1 == count_) {
            arrived_.store(0, std::memory_order_relaxed);
            generation_.fetch_add(1, std::memory_order_acq_rel);
            return;
        }
        while (generation_.load(std::memory_order_acquire) == generation)
            std::this_thread::yield();
    }

private:
    std::atomic<int32_t> arrived_{0};
    std::atomic<int32_t> generation_{0};
    const int32_t count_;
};

// Sample buffers, kept between frames and never cleared: every slot a
// frame reads was written by that frame.
template <typename T>
class SampleArray {
public:
    T* data() { return data_.get(); }
    bool reserve(size_t count)
    {
        if (count <= capacity_)
            return true;
        data_.reset(new (std::nothrow) T[count]);
        capacity_ = data_ ? count : 0;
        return data_ != nullptr;
    }

private:
    std::unique_ptr<T[]> data_;
    size_t capacity_ = 0;
};

// Where each row of the frame changes sector: pixels 0 .. left_to take
// the left sector, right_from .. width - 1 the right one, those between
// the top or bottom sector, whose edge they reach at
// vx + (x - vx) / inverse_reach.
struct RowSectors {
    int32_t left_to, right_from;
    int32_t middle;  // SECTOR_TOP or SECTOR_BOTTOM
    double inverse_reach;
};

ViewSetup view_setup;
SampleArray<uint32_t> sample_colors;
SampleArray<float> sample_depths;
std::vector<double> right_factor, left_factor;
std::vector<RowSectors> row_sectors;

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
    }
}

inline void copy_sample(const ViewLine& line, int32_t major, const uint32_t* colors, const float* depths,
                        uint32_t fog, uint32_t* pixel, float* depth, bool prefetch)
{
    if (line.count <= 0) {
        *pixel = fog;
        *depth = INFINITY;
        return;
    }
    size_t slot = line.offset + (size_t)std::clamp(major - line.p_lo, 0, line.count - 1);
    *pixel = colors[slot];
    *depth = depths[slot];
    if (prefetch) {
        // Rows 16 further down take the next samples of about the same lines.
        __builtin_prefetch(colors + slot + 16);
        __builtin_prefetch(depths + slot + 16);
    }
}

// Fills rows y0 .. y1 - 1: each pixel takes the sample of the nearest line
// of its sector at its own column (left and right sectors) or row (top and
// bottom sectors).
void fill_rows(const FrameTarget& f, int32_t y0, int32_t y1)
{
    const ViewSetup& s = view_setup;
    const uint32_t* colors = sample_colors.data();
    const float* depths = sample_depths.data();
    const uint32_t fog = get_fog_rgb();
    const int32_t w = f.width, h = f.height;
    const double vx = s.vx, vy = s.vy;
    const ViewLine* left = s.lines.data() + s.sector_first[SECTOR_LEFT];
    const ViewLine* right = s.lines.data() + s.sector_first[SECTOR_RIGHT];
    for (int32_t y = y0; y < y1; y++) {
        uint32_t* row = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(f.pixels) + (size_t)y * f.pitch);
        float* depth = f.depth + (size_t)y * w;
        const RowSectors& r = row_sectors[(size_t)y];
        const double dy = y - vy;
        const bool prefetch = ((y - y0) & 15) == 0;
        int32_t x = 0;
        for (const int32_t end = r.left_to + 1; x < end; x++) {
            int32_t j = std::clamp(floor_to_int(vy + dy * left_factor[(size_t)x] + 0.5), 0, h - 1);
            copy_sample(left[j], x, colors, depths, fog, &row[x], &depth[x], false);
        }
        if (x < r.right_from) {
            const ViewLine* first = s.lines.data() + s.sector_first[r.middle];
            if (s.sector_lines[r.middle] <= 0) {
                for (; x < r.right_from; x++) {
                    row[x] = fog;
                    depth[x] = INFINITY;
                }
            } else {
                // The edge position grows by 1 / inverse_reach per pixel.
                const double step = 1.0 / r.inverse_reach;
                double at = vx + (x - vx) * step + 0.5;
                for (; x < r.right_from; x++, at += step) {
                    int32_t j = std::clamp(floor_to_int(at), 0, w - 1);
                    copy_sample(first[j], y, colors, depths, fog, &row[x], &depth[x], prefetch);
                }
            }
        }
        for (; x < w; x++) {
            int32_t j = std::clamp(floor_to_int(vy + dy * right_factor[(size_t)x] + 0.5), 0, h - 1);
            copy_sample(right[j], x, colors, depths, fog, &row[x], &depth[x], false);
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
    try {
        build_view_setup(&view_setup, f.width, f.height);
        right_factor.assign((size_t)f.width, 0.0);
        left_factor.assign((size_t)f.width, 0.0);
        row_sectors.resize((size_t)f.height);
    } catch (const std::bad_alloc&) {
        fill_fog(f);
        return;
    }
    if (!sample_colors.reserve(view_setup.total_samples) || !sample_depths.reserve(view_setup.total_samples)) {
        fill_fog(f);
        return;
    }
    const double vx = view_setup.vx;
    for (int32_t x = 0; x < f.width; x++) {
        // How far along the line from V through column x the right or left
        // edge lies.
        if (x > vx)
            right_factor[(size_t)x] = (f.width - 1 - vx) / (x - vx);
        else
            left_factor[(size_t)x] = vx / (vx - x);
    }
    find_row_sectors(f);

    std::atomic<int32_t> map_rows{0}, lines_taken{0};
    std::atomic<int32_t> map_top{63};
    const int32_t line_count = (int32_t)view_setup.lines.size();
    const int32_t workers = reserve_render_workers(choose_thread_count());
    PhaseBarrier barrier(workers);
    run_on_workers(workers, [&](int32_t index) {
        // Phase 1: the highest layer of the map, where rays that only rise
        // can end early.
        int32_t top = 63;
        for (int32_t y; (y = map_rows.fetch_add(32)) < 512;)
            top = std::min(top, find_map_top(y, y + 32));
        for (int32_t seen = map_top.load(); top < seen && !map_top.compare_exchange_weak(seen, top);) {
        }
        barrier.wait();
        const int32_t map_top_z = map_top.load();
        // Phase 2: the lines, neighbours together.
        LineScratch scratch;
        for (int32_t i; (i = lines_taken.fetch_add(8)) < line_count;)
            for (int32_t k = i; k < std::min(i + 8, line_count); k++)
                render_view_line(view_setup, view_setup.lines[(size_t)k], map_top_z, &scratch,
                                 sample_colors.data(), sample_depths.data());
        barrier.wait();
        // Phase 3: the pixels, each worker its own band of rows.
        fill_rows(f, f.height * index / workers, f.height * (index + 1) / workers);
    });
}
