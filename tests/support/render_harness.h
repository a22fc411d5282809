#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A frame in memory for the renderer's tests and benchmarks: 0x00RRGGBB
// pixels, one row after the other (pitch = width * 4).
struct MemoryFrame {
    int32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;

    uint32_t at(int32_t x, int32_t y) const { return pixels[(size_t)y * (size_t)width + (size_t)x]; }
};

MemoryFrame make_memory_frame(int32_t width, int32_t height, uint32_t fill = 0);

// Writes the frame as an 8-bit RGB PNG. Returns 0, or -1 when the file
// cannot be written.
int save_frame_png(const MemoryFrame& frame, const std::string& path);

// Reads an 8-bit RGB or RGBA PNG back (the alpha is dropped). Returns 0 or -1.
int load_frame_png(const std::string& path, MemoryFrame* frame);

// The folder for frames saved by tests: build/frames, made when missing.
std::string get_frame_folder();

// Generates the landscape of seed and sets it up as both programs do.
void load_generated_map(uint32_t seed);
