/*
 * Keeps the state that the drawing code shares: the bound frame with its depth buffer, the fog,
 * tint and face brightness, and the thread count. A successful voxsetframebuffer has to come
 * first, since get_frame_target returns nullptr until then; the same pixels also go to the 2D
 * drawing code. The remaining functions are helpers for fog, distance and depth-tested squares.
 */
#include "engine/render/render_target.h"

#include "engine/render/draw_2d.h"
#include "engine/render/render_workers.h"
#include "engine/render/view_state.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

uint16_t fog_color[4] = {127, 127, 127, 0};
uint32_t sprite_tint = 0x7F7F7F;
int32_t render_step = 1;

int32_t face_brightness[6] = {256, 256, 256, 256, 256, 256};

static FrameTarget frame_target;
static bool frame_bound = false;
static std::vector<float> depth_buffer;
static int32_t render_threads = 0;

int32_t init_voxel_engine()
{
    fog_color[0] = fog_color[1] = fog_color[2] = 127;
    fog_color[3] = 0;
    sprite_tint = 0x7F7F7F;
    render_step = 1;
    std::fill(face_brightness, face_brightness + 6, 256);
    render_threads = 0;
    return 0;
}

void set_render_shifts(int32_t plus_x, int32_t minus_x, int32_t plus_y, int32_t minus_y, int32_t top,
                       int32_t bottom)
{
    const int32_t shifts[6] = {plus_x, minus_x, plus_y, minus_y, top, bottom};
    // Stored as the remaining brightness: a shift of 64 leaves 192 of 256, and a negative shift
    // counts as 0, so no face gets brighter than unshaded.
    for (int i = 0; i < 6; i++)
        face_brightness[i] = 256 - std::clamp(shifts[i], 0, 256);
}

int32_t voxsetframebuffer(uint32_t* pixels, int32_t pitch, int32_t width, int32_t height)
{
    // Unbinding first means that each failing return below leaves no frame bound, here or for 2D
    // drawing.
    frame_bound = false;
    set_draw_target(nullptr, 0, 0, 0);
    if (!pixels || width < 1 || height < 1 || width > 8192 || height > 8192 || pitch < width * 4)
        return -1;
    size_t cells = (size_t)width * (size_t)height;
    // The width is compared too, because 4 x 2 and 2 x 4 frames have equally many cells but
    // different rows.
    if (depth_buffer.size() != cells || frame_target.width != width) {
        try {
            depth_buffer.assign(cells, INFINITY);
        } catch (const std::bad_alloc&) {
            depth_buffer.clear();
            return -1;
        }
    }
    frame_target = FrameTarget{pixels, pitch, width, height, depth_buffer.data()};
    frame_bound = true;
    // Pictures, lines and small text land in the same frame.
    set_draw_target(pixels, pitch, width, height);
    return 0;
}

const FrameTarget* get_frame_target()
{
    return frame_bound ? &frame_target : nullptr;
}

void free_zbuffer()
{
    frame_bound = false;
    // Swapping with an empty vector gives the memory back, which clear() would not.
    std::vector<float>().swap(depth_buffer);
    frame_target = FrameTarget{};
    stop_render_workers();
}

void set_render_threads(int32_t count)
{
    render_threads = std::clamp(count, 0, 64);
}

int32_t get_render_threads()
{
    return render_threads;
}

int32_t get_fog_weight(double horizontal_distance)
{
    // Written as a negation so that NaN also gets weight 0.
    if (!(horizontal_distance > 0.0))
        return 0;
    if (horizontal_distance >= VIEW_DISTANCE)
        return 256;
    // Fog grows with the square of the distance: half of VIEW_DISTANCE gives 256 * 0.25 = 64.
    double r = horizontal_distance / VIEW_DISTANCE;
    return (int32_t)(256.0 * r * r);
}

uint32_t get_fog_rgb()
{
    uint32_t b = std::min<uint32_t>(fog_color[0], 255), g = std::min<uint32_t>(fog_color[1], 255),
             r = std::min<uint32_t>(fog_color[2], 255);
    return r << 16 | g << 8 | b;
}

double get_horizontal_distance(const double p[3])
{
    double dx = p[0] - view_camera.pos[0], dy = p[1] - view_camera.pos[1];
    return std::sqrt(dx * dx + dy * dy);
}

bool are_finite(const float* v, int count)
{
    for (int i = 0; i < count; i++)
        if (!std::isfinite(v[i]))
            return false;
    return true;
}

void fill_depth_square(const FrameTarget& f, double sx, double sy, double half, float depth, uint32_t color)
{
    int32_t x0 = ceil_to_int(sx - half), x1 = floor_to_int(sx + half);
    int32_t y0 = ceil_to_int(sy - half), y1 = floor_to_int(sy + half);
    // A small square may lie between pixel centres: sx 10.4 with half 0.2 gives 11..10, so the
    // nearest column, 10, is used instead.
    if (x0 > x1)
        x0 = x1 = floor_to_int(sx + 0.5);
    if (y0 > y1)
        y0 = y1 = floor_to_int(sy + 0.5);
    // Clipping comes after that fallback, so a square outside the frame ends up with an empty
    // range and draws nothing.
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, f.width - 1);
    y1 = std::min(y1, f.height - 1);
    for (int32_t y = y0; y <= y1; y++) {
        uint32_t* row = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(f.pixels) + (size_t)y * f.pitch);
        float* z = f.depth + (size_t)y * f.width;
        for (int32_t x = x0; x <= x1; x++)
            if (depth < z[x]) {
                // At equal depth the pixel drawn earlier stays.
                z[x] = depth;
                row[x] = color;
            }
    }
}
