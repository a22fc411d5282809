#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/render/surface.h"

// Bitmap fonts. A font file is a bitmap of 224 glyphs (characters 32..255)
// in a 16 x 14 grid, 8-bit palette indices (0 background, 1 the glyph
// colour), followed by the metrics of the font the sheet was made from:
//
//   0     "BM", bfSize (offset of the metrics), 0x4444, 0x4646, bfOffBits
//   14    bitmap info header and colour table, up to bfOffBits
//   bfOffBits  the pixel rows, in the bitmap's own row order
//   bfSize     TextMetrics (56 bytes), 224 AbcWidth (12 bytes each), 60 bytes
//              of the source font's description (kept, unused)
//
// A file that breaks the format's rules is refused: the font then draws
// nothing and measures 0.

enum FontId {
    FONT_ANONYMOUS_PRO_26,
    FONT_ARCADE_12,
    FONT_ARCADE_18,
    FONT_BOOKMAN,
    FONT_FIXEDSYS_12,
    FONT_FIXEDSYS_18,
    FONT_FIXEDSYS_36,
};

constexpr int FONT_SLOTS = 16;
constexpr int FONT_FILE_COUNT = 7;
constexpr int FONT_METRICS_SIZE = 2804;
constexpr int FONT_LOG_FONT_SIZE = 60;
constexpr uint32_t FONT_SHADOW_COLOR = 0x7F7F7F;

struct TextMetrics {
    int32_t height; // the line height
    int32_t ascent;
    int32_t descent;
    int32_t internal_leading;
    int32_t external_leading;
    int32_t average_width;
    int32_t maximum_width;
    int32_t weight;
    int32_t overhang;
    int32_t aspect_x;
    int32_t aspect_y;
    uint8_t first_char;
    uint8_t last_char;
    uint8_t default_char;
    uint8_t break_char;
    uint8_t italic;
    uint8_t underlined;
    uint8_t struck_out;
    uint8_t pitch_and_family;
    uint8_t char_set;
    uint8_t padding[3];
};
static_assert(sizeof(TextMetrics) == 56);

// Leading space, glyph width and trailing space of one character.
struct AbcWidth {
    int32_t a;
    uint32_t b;
    int32_t c;
};
static_assert(sizeof(AbcWidth) == 12);

struct GlyphRect {
    int32_t left, top, right, bottom;
};

struct FontRenderer;

struct Font {
    FontRenderer* renderer;
    uint8_t* sheet; // sheet_width x sheet_height palette indices, rows from the top; null when not loaded
    char* file_name;
    uint8_t* bitmap_info; // header and colour table as read; colour 1 follows `color`
    uint32_t bitmap_info_size;
    uint8_t* pixels; // the pixel rows as read
    uint32_t pixels_size;
    TextMetrics text_metrics;
    AbcWidth abc_widths[256]; // 0..31 zero
    uint8_t log_font[FONT_LOG_FONT_SIZE];
    int32_t sheet_width, sheet_height;
    int32_t cell_width, cell_height;
    GlyphRect glyph_rects[256]; // 0..31 empty
    int32_t advances[256];      // B + C; 0..31 zero
    uint32_t color;             // 0x00RRGGBB, white after init_font
    uint32_t palette[256];      // the sheet's colours 0x00RRGGBB; black is transparent
};

struct FontRenderer {
    Font* current_font;
};

extern FontRenderer font_renderer;
extern Font* fonts[FONT_SLOTS];

// Fonts 0..6 from their files (FONT_FILES); an entry whose record cannot be
// made stays empty. free_fonts empties all 16.
void load_fonts();
void free_fonts();

Font* init_font(FontRenderer* renderer, Font* font, const char* file_name);
int load_font_file(Font* font);
// The same from bytes in memory (length bytes, never read past).
int load_font_data(Font* font, const uint8_t* data, size_t length);

// Draws with the renderer's current font onto the surface, y the top of the
// line, each glyph clipped to the surface; nothing without a current font or
// surface. Returns 0.
int draw_text(FontRenderer* renderer, Surface* destination, int x, int y, const char* text);
int text_width(const Font* font, const char* text);
int font_height(const Font* font);
void set_font_color(Font* font, uint32_t color);
void select_font(Font* font);
// Grey at (x + 2, y + 2), then the colour at (x, y).
void draw_text_shadowed(Font* font, Surface* surface, const char* text, int x, int y, uint32_t color);

Font* get_font(int index);
void set_current_font(FontRenderer* renderer, Font* font);
void init_font_renderer(FontRenderer* renderer);
Font* new_font(const char* file_name);
void draw_text_colored(Font* font, Surface* surface, int x, int y, const char* text, uint32_t color);
void draw_text_current(Surface* surface, int x, int y, const char* text);
void release_font(Font* font);
void delete_font(Font* font);
void delete_font_if_any(Font* font);
