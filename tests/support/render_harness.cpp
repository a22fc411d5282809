#include "tests/support/render_harness.h"

#include "engine/render/render_target.h"
#include "engine/render/render_view.h"
#include "server/landscape.h"
#include "shared/map_setup.h"

#include <png.h>
#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>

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
    std::vector<uint8_t> row((size_t)frame.width * 3);
    int result = -1;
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
    mkdir(folder.c_str(), 0755);
    return folder;
}

void load_generated_map(uint32_t seed)
{
    generate_landscape(seed);
    setup_received_map();
}

CameraAxes make_camera_axes(float yaw, float pitch, float roll)
{
    CameraAxes a;
    const float f[3] = {std::sin(yaw) * std::cos(pitch), -std::cos(yaw) * std::cos(pitch), std::sin(pitch)};
    const float r[3] = {std::cos(yaw), std::sin(yaw), 0.0f};
    // down = forward x right keeps right x down = forward.
    const float d[3] = {f[1] * r[2] - f[2] * r[1], f[2] * r[0] - f[0] * r[2], f[0] * r[1] - f[1] * r[0]};
    for (int i = 0; i < 3; i++) {
        a.forward[i] = f[i];
        a.right[i] = std::cos(roll) * r[i] - std::sin(roll) * d[i];
        a.down[i] = std::sin(roll) * r[i] + std::cos(roll) * d[i];
    }
    return a;
}

void aim_at_frame(MemoryFrame* frame, const float pos[3], const CameraAxes& axes)
{
    voxsetframebuffer(frame->pixels.data(), frame->width * 4, frame->width, frame->height);
    set_camera(pos, axes.right, axes.down, axes.forward, (float)(frame->width >> 1), (float)(frame->height >> 1),
               (float)(frame->width >> 1));
}
