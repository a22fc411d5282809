#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "client/presentation/fonts.h"

// Writers of the file formats the programs read: the asset generator makes
// every data file with them, and tests and fuzz targets make fixtures.

// width x height pixels 0xAARRGGBB, rows from the top, as an 8-bit RGBA PNG.
std::vector<uint8_t> encode_png(const uint32_t* pixels, int width, int height);

// A PNG of any kind from its header fields and its filtered scan lines
// (each line a filter byte and the line's bytes), with optional PLTE and
// tRNS chunks; checksums and compression done here.
struct PngParts {
    uint32_t width = 0;
    uint32_t height = 0;
    uint8_t bit_depth = 8;
    uint8_t color_type = 6;
    uint8_t interlace = 0;
    std::vector<uint8_t> scan_lines;
    std::vector<uint8_t> palette;
    std::vector<uint8_t> transparency;
};
std::vector<uint8_t> encode_png_parts(const PngParts& parts);

// width x height pixels 0x00RRGGBB as a 24-bit bottom-up BMP.
std::vector<uint8_t> encode_bmp(const uint32_t* pixels, int width, int height);

// 16-bit mono PCM samples as a WAV file.
std::vector<uint8_t> encode_wav(const int16_t* samples, size_t count, int rate);

// A bitmap font: the glyph sheet as palette indices (0 background, 1 glyph),
// rows from the top, and the metrics of characters 32..255.
struct FontSheet {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> indices;
    TextMetrics metrics = {};
    AbcWidth abc[224] = {};
    uint8_t log_font[FONT_LOG_FONT_SIZE] = {};
    uint32_t glyph_color = 0xFFFFFF;
};

// The font file: an 8-bit bottom-up bitmap with a 256-colour table, its
// reserved words set, bfSize at the metrics that follow the pixels.
std::vector<uint8_t> encode_font_file(const FontSheet& font);
