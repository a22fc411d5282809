#pragma once
#include <cstddef>
#include <cstdint>

// A picture from a BMP file: width x height pixels 0x00RRGGBB, rows from the
// top, width pixels a row (whatever row order and depth the file had).
struct Bitmap {
    int width;
    int height;
    uint32_t* pixels;
};

// Bitmaps larger than this on either side are refused unread.
constexpr int BITMAP_SIZE_LIMIT = 4096;

// Null when the file is missing or not a BMP that can be read.
Bitmap* load_bitmap_file(const char* path);
Bitmap* load_bitmap_memory(const void* data, size_t length);
void free_bitmap(Bitmap* bitmap);
