#pragma once
#include <cstdint>

// A block of 32-bit pixels that 2-D drawing writes into: the frame buffer,
// or any buffer a caller owns. Pixels are 0x00RRGGBB, rows from the top;
// pitch is the distance between rows in bytes.
struct Surface {
    uint32_t* pixels;
    int pitch;
    int width;
    int height;
};

inline uint32_t* surface_row(const Surface& surface, int y)
{
    return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(surface.pixels) +
                                       static_cast<intptr_t>(y) * surface.pitch);
}
