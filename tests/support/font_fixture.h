#pragma once
#include <cstdint>
#include <vector>

#include "tools/assetgen/writers/file_writers.h"

// A small font with known metrics: 8 x 10 cells; character c has
// A = c % 3 - 1, B = 1 + c % 8, C = 1 + c % 2, and its glyph sets the pixel
// (x, y) of its cell when (x + y + c) % 3 == 0, for x < B.
constexpr int FIXTURE_CELL_WIDTH = 8;
constexpr int FIXTURE_CELL_HEIGHT = 10;

inline int fixture_a(int c) { return c % 3 - 1; }
inline int fixture_b(int c) { return 1 + c % 8; }
inline int fixture_c(int c) { return 1 + c % 2; }
inline bool fixture_pixel(int c, int x, int y) { return x < fixture_b(c) && (x + y + c) % 3 == 0; }

inline FontSheet make_fixture_font()
{
    FontSheet font;
    font.width = FIXTURE_CELL_WIDTH * 16;
    font.height = FIXTURE_CELL_HEIGHT * 14;
    font.indices.assign(size_t(font.width) * font.height, 0);
    for (int c = 32; c < 256; ++c) {
        int j = c - 32, left = (j % 16) * FIXTURE_CELL_WIDTH, top = (j / 16) * FIXTURE_CELL_HEIGHT;
        for (int y = 0; y < FIXTURE_CELL_HEIGHT; ++y)
            for (int x = 0; x < FIXTURE_CELL_WIDTH; ++x)
                if (fixture_pixel(c, x, y))
                    font.indices[size_t(top + y) * font.width + left + x] = 1;
        font.abc[j] = {fixture_a(c), static_cast<uint32_t>(fixture_b(c)), fixture_c(c)};
    }
    font.metrics.height = FIXTURE_CELL_HEIGHT;
    font.metrics.ascent = 8;
    font.metrics.descent = 2;
    return font;
}

inline std::vector<uint8_t> make_fixture_font_file()
{
    return encode_font_file(make_fixture_font());
}
