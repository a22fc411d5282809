/*
 * Gives renderer tests their surroundings: frames in memory, a map, a camera, models and a posed
 * figure, and ways to compare or keep the result. A test loads a map, binds a frame with
 * aim_at_frame, draws, and then digests the bound frame or saves it as a PNG. The bound frame and
 * the camera are the renderer's own state, so aim_at_frame must come before drawing, and
 * add_frame_to_digest reads whichever frame is bound at that moment.
 */
#include "tests/support/render_harness.h"

#include "engine/map/sprite.h"
#include "engine/render/kv6_loader.h"
#include "engine/render/render_target.h"
#include "engine/render/render_view.h"
#include "server/landscape.h"
#include "shared/map_setup.h"

#include <png.h>
#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>

uint64_t add_frame_to_digest(uint64_t digest)
{
    const FrameTarget* f = get_frame_target();
    // With no frame bound the digest comes back unchanged.
    if (!f)
        return digest;
    auto add = [&](const uint32_t* words, size_t count) {
        for (size_t i = 0; i < count; i++)
            digest = (digest ^ words[i]) * 0x100000001b3ull;
    };
    // Rows are found through the pitch and only width pixels of each are added, so padding at a
    // row's end cannot change the digest.
    for (int32_t y = 0; y < f->height; y++)
        add(reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(f->pixels) + (size_t)y * f->pitch),
            (size_t)f->width);
    // Depths are packed without row padding and compared by their bits, so even a tiny change in
    // depth shows.
    add(reinterpret_cast<const uint32_t*>(f->depth), (size_t)f->width * (size_t)f->height);
    return digest;
}

MemoryFrame make_memory_frame(int32_t width, int32_t height, uint32_t fill)
{
    MemoryFrame f;
    f.width = width;
    f.height = height;
    f.pixels.assign((size_t)width * (size_t)height, fill);
    return f;
}

int save_frame_png(const MemoryFrame& frame, const std::string& path)
{
    FILE* file = fopen(path.c_str(), "wb");
    if (!file)
        return -1;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Constructed before setjmp, so that a jump back from a libpng error does not pass over its
    // construction and it is still freed on return.
    std::vector<uint8_t> row((size_t)frame.width * 3);
    int result = -1;
    // An error in any libpng call below returns here with a nonzero value and skips the block. As
    // result turns 0 only after the last call, it is still -1 then.
    if (info && !setjmp(png_jmpbuf(png))) {
        png_init_io(png, file);
        png_set_IHDR(png, info, (png_uint_32)frame.width, (png_uint_32)frame.height, 8, PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int32_t y = 0; y < frame.height; y++) {
            for (int32_t x = 0; x < frame.width; x++) {
                uint32_t c = frame.at(x, y);
                row[(size_t)x * 3] = (uint8_t)(c >> 16);
                row[(size_t)x * 3 + 1] = (uint8_t)(c >> 8);
                row[(size_t)x * 3 + 2] = (uint8_t)c;
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
        result = 0;
    }
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    // Closing flushes the buffered bytes, so a full disk may show up only here.
    if (fclose(file) != 0)
        result = -1;
    return result;
}

int load_frame_png(const std::string& path, MemoryFrame* frame)
{
    FILE* file = fopen(path.c_str(), "rb");
    if (!file)
        return -1;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    int result = -1;
    std::vector<uint8_t> row;
    if (info && !setjmp(png_jmpbuf(png))) {
        png_init_io(png, file);
        png_read_info(png, info);
        png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
        int type = png_get_color_type(png, info);
        // Palette, grey and 16-bit pictures are refused before the frame is touched. A file that
        // breaks off in its rows also returns -1, but by then the frame has its new size and part
        // of the picture.
        if (png_get_bit_depth(png, info) == 8 && (type == PNG_COLOR_TYPE_RGB || type == PNG_COLOR_TYPE_RGBA) &&
            w > 0 && h > 0 && w <= 16384 && h <= 16384) {
            int channels = type == PNG_COLOR_TYPE_RGB ? 3 : 4;
            *frame = make_memory_frame((int32_t)w, (int32_t)h);
            row.resize((size_t)w * (size_t)channels);
            for (png_uint_32 y = 0; y < h; y++) {
                png_read_row(png, row.data(), nullptr);
                for (png_uint_32 x = 0; x < w; x++) {
                    const uint8_t* p = &row[(size_t)x * (size_t)channels];
                    frame->pixels[(size_t)y * w + x] = (uint32_t)p[0] << 16 | (uint32_t)p[1] << 8 | p[2];
                }
            }
            result = 0;
        }
    }
    png_destroy_read_struct(png ? &png : nullptr, info ? &info : nullptr, nullptr);
    fclose(file);
    return result;
}

std::string get_frame_folder()
{
    std::string folder = std::string(KMR_BIN_DIR) + "/../frames";
    // An existing folder only makes mkdir fail, which is fine. The parent must exist, since one
    // level is made.
    mkdir(folder.c_str(), 0755);
    return folder;
}

void load_generated_map(uint32_t seed)
{
    // The setup works on the map just generated, so the order matters.
    generate_landscape(seed);
    setup_received_map();
}

CameraAxes make_camera_axes(float yaw, float pitch, float roll)
{
    CameraAxes a;
    const float f[3] = {std::sin(yaw) * std::cos(pitch), -std::cos(yaw) * std::cos(pitch), std::sin(pitch)};
    // Right leaves pitch out and stays level, so it is well defined even when looking straight up
    // or down. Yaw 0 and pitch 0 give forward (0, -1, 0), right (1, 0, 0) and down (0, 0, 1).
    const float r[3] = {std::cos(yaw), std::sin(yaw), 0.0f};
    // down = forward x right keeps right x down = forward.
    const float d[3] = {f[1] * r[2] - f[2] * r[1], f[2] * r[0] - f[0] * r[2], f[0] * r[1] - f[1] * r[0]};
    // Roll turns right and down about forward, which stays as it is. From the axes above, a roll
    // of pi/2 gives right (0, 0, -1) and down (1, 0, 0).
    for (int i = 0; i < 3; i++) {
        a.forward[i] = f[i];
        a.right[i] = std::cos(roll) * r[i] - std::sin(roll) * d[i];
        a.down[i] = std::sin(roll) * r[i] + std::cos(roll) * d[i];
    }
    return a;
}

void aim_at_frame(MemoryFrame* frame, const float pos[3], const CameraAxes& axes)
{
    // The renderer draws straight into the vector's memory, so the frame must stay alive and keep
    // its size while it is bound.
    voxsetframebuffer(frame->pixels.data(), frame->width * 4, frame->width, frame->height);
    // A 640 x 480 frame gets centre (320, 240) and focal length 320, a horizontal view of 90
    // degrees.
    set_camera(pos, axes.right, axes.down, axes.forward, (float)(frame->width >> 1), (float)(frame->height >> 1),
               (float)(frame->width >> 1));
}

Kv6Model* load_generated_model(const char* stem, int64_t team_rgb)
{
    std::string path = std::string(KMR_BIN_DIR) + "/kv6/" + stem + ".kv6";
    Kv6Model* m = loadkv6(path.c_str());
    // The colour is 64 bits wide so that -1 stays apart from every 32-bit colour, black included.
    if (m && team_rgb >= 0) {
        uint32_t c = (uint32_t)team_rgb;
        // Each channel is halved on its own, so no bit slips into its neighbour: 0x2040FF becomes
        // 0x10207F.
        uint32_t half = ((c >> 16 & 255) / 2) << 16 | ((c >> 8 & 255) / 2) << 8 | (c & 255) / 2;
        for (Kv6Voxel& v : m->voxels)
            if ((v.color & 0xFFFFFF) == 0)
                v.color = half;
    }
    return m;
}

// Offsets are in world units from the eye, and z points down, so a positive dz lies below it. A
// null tool or intel still fills its slot, with a null model.
void place_figure(const float eye[3], float yaw, const FigureModels& models, Sprite out[7])
{
    const float strafe[3] = {std::cos(yaw), std::sin(yaw), 0.0f};
    const float forward[3] = {std::sin(yaw), -std::cos(yaw), 0.0f};
    auto set = [&](Sprite& s, Kv6Model* model, float dx, float dy, float dz, float scale) {
        s = Sprite{};
        s.model = model;
        s.position[0] = eye[0] + dx;
        s.position[1] = eye[1] + dy;
        s.position[2] = eye[2] + dz;
        for (int i = 0; i < 3; i++) {
            // The model's x axis runs against strafe and its y axis along forward: at yaw 0 and
            // scale 0.1 they are (-0.1, 0, 0) and (0, -0.1, 0). The axis lengths carry the scale.
            s.axis_x[i] = -scale * strafe[i];
            s.axis_y[i] = scale * forward[i];
        }
        s.axis_z[2] = scale;
    };
    set(out[0], models.head, 0, 0, 0.3f, 0.1f);
    set(out[1], models.torso, 0, 0, 0.3f, 0.1f);
    set(out[2], models.arms, 0, 0, 0.5f, 0.1f);
    set(out[3], models.leg, -0.25f * strafe[0], -0.25f * strafe[1], 1.1f, 0.1f);
    set(out[4], models.leg, 0.25f * strafe[0], 0.25f * strafe[1], 1.1f, 0.1f);
    set(out[5], models.tool, 0, 0, 0.5f, 0.065f);
    set(out[6], models.intel, -0.3f * forward[0], -0.3f * forward[1], 1.0f, 0.1f);
}
