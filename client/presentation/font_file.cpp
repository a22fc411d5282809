/*
 * Reads a font file: an 8-bit bitmap of 16 by 14 glyph cells, followed by the text metrics, the
 * glyph widths and the log font. load_font_file gathers the bytes for load_font_data, which
 * empties the font, has read_layout check the sizes and only then allocates and copies. A failed
 * load leaves the font empty but keeps its file name, colour and renderer, and draw_text draws
 * nothing with it. release_font gives up the name as well.
 */
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "client/presentation/fonts.h"

namespace {

constexpr uint16_t FONT_MARK_1 = 0x4444; // "DD"
constexpr uint16_t FONT_MARK_2 = 0x4646; // "FF"
constexpr int FILE_HEADER_SIZE = 14;
constexpr int INFO_HEADER_SIZE = 40;
constexpr int MAX_SHEET_WIDTH = 16384;
constexpr int MAX_SHEET_HEIGHT = 4096;
constexpr size_t MAX_FILE_SIZE = 64u << 20;

// Putting the value together from bytes works at any alignment and reads little-endian on any
// machine.
uint16_t read_u16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

uint32_t read_u32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

int32_t clamp_to_int(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Returns the font to its unloaded state. The pointers have to be null or from malloc; they are
// nulled after the free, so a second call does no harm.
void clear_loaded(Font* font)
{
    free(font->sheet);
    free(font->bitmap_info);
    free(font->pixels);
    font->sheet = nullptr;
    font->bitmap_info = nullptr;
    font->pixels = nullptr;
    font->bitmap_info_size = 0;
    font->pixels_size = 0;
    memset(&font->text_metrics, 0, sizeof font->text_metrics);
    memset(font->abc_widths, 0, sizeof font->abc_widths);
    memset(font->log_font, 0, sizeof font->log_font);
    memset(font->glyph_rects, 0, sizeof font->glyph_rects);
    memset(font->advances, 0, sizeof font->advances);
    memset(font->palette, 0, sizeof font->palette);
    font->sheet_width = font->sheet_height = 0;
    font->cell_width = font->cell_height = 0;
}

// Everything a file says about its sizes, checked before any of it sizes
// an allocation or a read.
struct Layout {
    // Here this field marks the end of the pixels, where the metrics begin, and not the length of
    // the whole file.
    uint32_t metrics_offset; // bfSize
    uint32_t pixel_offset;   // bfOffBits
    uint32_t info_header_size;
    int32_t width;
    int32_t height; // rows, always positive
    bool top_down;
    int palette_entries;
    size_t stride;
};

bool read_layout(const uint8_t* data, size_t length, Layout* out)
{
    if (length < FILE_HEADER_SIZE || data[0] != 'B' || data[1] != 'M' || read_u16(data + 6) != FONT_MARK_1 ||
        read_u16(data + 8) != FONT_MARK_2)
        return false;
    Layout l = {};
    l.metrics_offset = read_u32(data + 2);
    l.pixel_offset = read_u32(data + 10);
    const uint64_t min_pixel_offset = FILE_HEADER_SIZE + INFO_HEADER_SIZE + 2 * 4; // two colours at least
    // The parts have to lie in the order headers, pixels, metrics, which keeps the subtractions
    // below from wrapping. The sum is 64-bit so that a metrics_offset near 4 GB cannot wrap and
    // pass.
    if (l.pixel_offset < min_pixel_offset || l.pixel_offset > l.metrics_offset ||
        uint64_t(l.metrics_offset) + FONT_METRICS_SIZE > length)
        return false;
    const uint8_t* info = data + FILE_HEADER_SIZE;
    const uint32_t info_size = l.pixel_offset - FILE_HEADER_SIZE;
    l.info_header_size = read_u32(info);
    // Leaves room for two palette entries after the header; set_font_color writes the second one
    // without a check of its own. info_size is at least 62 - 14 = 48, so taking off 8 cannot wrap.
    if (l.info_header_size < INFO_HEADER_SIZE || l.info_header_size > info_size - 2 * 4)
        return false;
    int32_t width = static_cast<int32_t>(read_u32(info + 4));
    int32_t height = static_cast<int32_t>(read_u32(info + 8));
    uint16_t bits = read_u16(info + 14);
    uint32_t compression = read_u32(info + 16);
    uint32_t colours_used = read_u32(info + 32);
    if (bits != 8 || compression != 0)
        return false;
    l.top_down = height < 0;
    // Widened before the minus, since INT32_MIN has no positive counterpart in 32 bits.
    int64_t rows = height < 0 ? -int64_t(height) : height;
    if (width < 16 || width > MAX_SHEET_WIDTH || rows < 14 || rows > MAX_SHEET_HEIGHT)
        return false;
    l.width = width;
    l.height = static_cast<int32_t>(rows);
    int entries = static_cast<int>(std::min<uint32_t>(256, (info_size - l.info_header_size) / 4));
    if (colours_used != 0 && colours_used < uint32_t(entries))
        entries = static_cast<int>(colours_used);
    if (entries < 2)
        return false;
    l.palette_entries = entries;
    // Rows in the file are padded to a multiple of 4 bytes: a width of 130 gives a stride of 132.
    l.stride = (size_t(width) + 3) & ~size_t(3);
    if (l.stride * size_t(l.height) > l.metrics_offset - l.pixel_offset)
        return false;
    *out = l;
    return true;
}

} // namespace

int load_font_data(Font* font, const uint8_t* data, size_t length)
{
    if (!font)
        return 0;
    clear_loaded(font);
    Layout l;
    if (!data || !read_layout(data, length, &l))
        return 0;

    const uint8_t* metrics = data + l.metrics_offset;
    TextMetrics text_metrics;
    memcpy(&text_metrics, metrics, sizeof text_metrics);
    // The file has widths for characters 32 to 255. The first 32 stay zero, so control characters
    // draw nothing and take no room.
    AbcWidth abc[256] = {};
    memcpy(&abc[32], metrics + sizeof(TextMetrics), 224 * sizeof(AbcWidth));
    const int cell_width = l.width >> 4;
    const int cell_height = l.height / 14;
    // A glyph wider than its cell would take pixels of its neighbours.
    for (int c = 32; c < 256; ++c)
        if (abc[c].b > uint32_t(cell_width))
            return 0;

    const uint32_t info_size = l.pixel_offset - FILE_HEADER_SIZE;
    const uint32_t pixels_size = l.metrics_offset - l.pixel_offset;
    font->bitmap_info = static_cast<uint8_t*>(malloc(info_size));
    font->pixels = static_cast<uint8_t*>(malloc(pixels_size ? pixels_size : 1));
    font->sheet = static_cast<uint8_t*>(malloc(size_t(l.width) * l.height));
    if (!font->bitmap_info || !font->pixels || !font->sheet) {
        clear_loaded(font);
        return 0;
    }
    memcpy(font->bitmap_info, data + FILE_HEADER_SIZE, info_size);
    memcpy(font->pixels, data + l.pixel_offset, pixels_size);
    font->bitmap_info_size = info_size;
    font->pixels_size = pixels_size;
    for (int y = 0; y < l.height; ++y) {
        // The sheet is kept top row first and without padding. In a bottom-up file of 140 rows,
        // sheet row 0 comes from file row 139.
        int file_row = l.top_down ? y : l.height - 1 - y;
        memcpy(font->sheet + size_t(y) * l.width, font->pixels + size_t(file_row) * l.stride, size_t(l.width));
    }
    const uint8_t* colours = font->bitmap_info + l.info_header_size;
    // Entries beyond the file's palette stay 0, which is not drawn.
    for (int i = 0; i < l.palette_entries; ++i)
        font->palette[i] = read_u32(colours + 4 * i) & 0xFFFFFF;

    font->text_metrics = text_metrics;
    memcpy(font->abc_widths, abc, sizeof abc);
    memcpy(font->log_font, metrics + sizeof(TextMetrics) + 224 * sizeof(AbcWidth), FONT_LOG_FONT_SIZE);
    font->sheet_width = l.width;
    font->sheet_height = l.height;
    font->cell_width = cell_width;
    font->cell_height = cell_height;
    for (int c = 32; c < 256; ++c) {
        // Character 65 has j = 33, so it sits in column 1 of row 2; with cells of 16 by 20 its
        // left is 16 and its top 40. The advance leaves out a, because draw_text adds that before
        // the glyph.
        int j = c - 32;
        GlyphRect& r = font->glyph_rects[c];
        r.left = std::min(l.width, (j % 16) * cell_width);
        r.top = std::min(l.height, (j / 16) * cell_height);
        r.right = static_cast<int32_t>(std::min<uint32_t>(uint32_t(l.width), uint32_t(r.left) + abc[c].b));
        r.bottom = std::min(l.height, r.top + cell_height);
        font->advances[c] = clamp_to_int(int64_t(abc[c].b) + abc[c].c);
    }
    // Has to follow the palette copy, which has just overwritten the entry that carries the font's
    // colour.
    set_font_color(font, font->color);
    return 1;
}

int load_font_file(Font* font)
{
    if (!font)
        return 0;
    FILE* file = font->file_name ? fopen(font->file_name, "rb") : nullptr;
    if (!file) {
        // Loading from null empties the font, so no glyphs of an earlier load remain.
        load_font_data(font, nullptr, 0);
        return 0;
    }
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    size_t got;
    // Reading stops once the limit is passed; the bytes are then dropped, and the empty input
    // fails in read_layout.
    while ((got = fread(chunk, 1, sizeof chunk, file)) > 0 && bytes.size() <= MAX_FILE_SIZE)
        bytes.insert(bytes.end(), chunk, chunk + got);
    fclose(file);
    if (bytes.size() > MAX_FILE_SIZE)
        bytes.clear();
    return load_font_data(font, bytes.data(), bytes.size());
}

void release_font(Font* font)
{
    if (!font)
        return;
    clear_loaded(font);
    free(font->file_name);
    font->file_name = nullptr;
}
