#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

// Glyphs rasterised with FreeType from the DejaVu fonts, for the bitmap
// fonts and the text painted into pictures.
struct GlyphImage {
    int left = 0;    // from the pen to the first column
    int top = 0;     // from the baseline up to the first row
    int width = 0;
    int rows = 0;
    int advance = 0; // whole pixels
    std::vector<uint8_t> coverage; // width x rows, 0..255 (0 or 255 when mono)
};

// The face of a DejaVu font file at a pixel size; null after a message.
FT_Face open_dejavu_face(const char* file_name, int pixel_size);
void close_face(FT_Face face);

// 0, or 1 after a message. A character the face lacks renders as its
// missing-glyph box.
int render_glyph(FT_Face face, uint32_t unicode, bool mono, GlyphImage* out);

// Ascent and descent of the face at its size, whole pixels, both positive.
void get_face_extent(FT_Face face, int* ascent, int* descent);
