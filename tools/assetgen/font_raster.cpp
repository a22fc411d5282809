/*
 * Opens DejaVu faces through one shared FreeType library and turns characters into GlyphImage
 * coverage. A caller opens a face, renders glyphs and asks for the extent while it is open, then
 * closes it. The images own their pixels, so they stay valid after the face is gone.
 */
#include "tools/assetgen/font_raster.h"

#include <cstdio>

namespace {
FT_Library library = nullptr;
}

FT_Face open_dejavu_face(const char* file_name, int pixel_size)
{
    // Only the first successful call starts FreeType; later calls reuse the library.
    if (!library && FT_Init_FreeType(&library) != 0) {
        fprintf(stderr, "assetgen: FreeType cannot start\n");
        return nullptr;
    }
    std::string path = std::string(KMR_DEJAVU_DIR) + "/" + file_name;
    FT_Face face = nullptr;
    if (FT_New_Face(library, path.c_str(), 0, &face) != 0) {
        fprintf(stderr, "assetgen: cannot open the font %s (install fonts-dejavu-core)\n", path.c_str());
        return nullptr;
    }
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixel_size)) != 0) {
        fprintf(stderr, "assetgen: %s has no size %d\n", path.c_str(), pixel_size);
        FT_Done_Face(face);
        return nullptr;
    }
    return face;
}

void close_face(FT_Face face)
{
    if (face)
        FT_Done_Face(face);
}

int render_glyph(FT_Face face, uint32_t unicode, bool mono, GlyphImage* out)
{
    FT_Int32 flags = FT_LOAD_RENDER | (mono ? FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME : FT_LOAD_TARGET_NORMAL);
    if (FT_Load_Char(face, unicode, flags) != 0) {
        fprintf(stderr, "assetgen: cannot render character U+%04X\n", unicode);
        return 1;
    }
    // The slot belongs to the face and the next load overwrites it, so everything needed is copied
    // out here.
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    out->left = slot->bitmap_left;
    out->top = slot->bitmap_top;
    out->width = static_cast<int>(bitmap.width);
    out->rows = static_cast<int>(bitmap.rows);
    // The advance is in 1/64 pixel, and adding 32 rounds to nearest: 480 (7.5 pixels) becomes 512
    // >> 6 = 8.
    out->advance = static_cast<int>((slot->advance.x + 32) >> 6);
    out->coverage.assign(size_t(out->width) * out->rows, 0);
    for (int y = 0; y < out->rows; ++y) {
        // Rows are pitch bytes apart, which can differ from the width because of padding or bit
        // packing.
        const unsigned char* row = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
        for (int x = 0; x < out->width; ++x) {
            // Mono bitmaps pack eight pixels to a byte, leftmost in the highest bit: x = 10 reads
            // bit 5 of byte 1.
            uint8_t v = bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? ((row[x >> 3] >> (7 - (x & 7))) & 1) * 255
                                                                : row[x];
            out->coverage[size_t(y) * out->width + x] = v;
        }
    }
    return 0;
}

// Both values round up so that a partly used pixel row still gets space. FreeType's descender is
// negative below the baseline, hence the sign change: -300 gives 363 >> 6 = 5.
void get_face_extent(FT_Face face, int* ascent, int* descent)
{
    *ascent = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
    *descent = static_cast<int>((-face->size->metrics.descender + 63) >> 6);
}
