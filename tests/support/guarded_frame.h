#pragma once
#include <cstdint>
#include <vector>

#include "engine/render/surface.h"

// A frame with a band of known pixels all round it, inside one buffer with
// the frame's rows pitch bytes apart, so a test sees any write past an edge.
struct GuardedFrame {
    static constexpr uint32_t GUARD = 0x00ABCDEF;
    static constexpr int BAND = 16;
    int width, height, stride;
    std::vector<uint32_t> buffer;

    GuardedFrame(int w, int h, uint32_t background)
        : width(w), height(h), stride(w + 2 * BAND), buffer(size_t(stride) * (h + 2 * BAND), GUARD)
    {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                at(x, y) = background;
    }

    uint32_t* pixels() { return &buffer[size_t(BAND) * stride + BAND]; }
    int pitch() const { return stride * 4; }
    Surface surface() { return {pixels(), pitch(), width, height}; }
    uint32_t& at(int x, int y) { return buffer[size_t(y + BAND) * stride + x + BAND]; }

    bool guard_intact() const
    {
        for (int y = 0; y < height + 2 * BAND; ++y)
            for (int x = 0; x < stride; ++x) {
                bool inside = x >= BAND && x < BAND + width && y >= BAND && y < BAND + height;
                if (!inside && buffer[size_t(y) * stride + x] != GUARD)
                    return false;
            }
        return true;
    }

    int count(uint32_t color)
    {
        int n = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                n += at(x, y) == color;
        return n;
    }
};
