/*
 * Draws text from glyph sheets and keeps the loaded fonts. After load_fonts has filled the slots,
 * a caller selects a font, sets its colour and draws; current_font carries the choice from one
 * call to the next. The colour lives in palette entry 1 of the font itself, so it stays for later
 * draws with that font. new_font makes a font outside the slots, which free_fonts does not
 * release, so its user has to call delete_font.
 */
#include "client/presentation/fonts.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "client/presentation/asset_files.h"
#include "client/presentation/bitmap_blit.h"

FontRenderer font_renderer = {nullptr};
Font* fonts[FONT_SLOTS] = {};

static_assert(sizeof FONT_FILES / sizeof FONT_FILES[0] == FONT_FILE_COUNT);

namespace {

int32_t clamp_to_int(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// One glyph through the palette, black left out, clipped to the surface.
void blit_glyph(const Font& font, const GlyphRect& glyph, const Surface& surface, int64_t x, int64_t y)
{
    int64_t width = glyph.right - glyph.left, height = glyph.bottom - glyph.top;
    if (width <= 0 || height <= 0)
        return;
    // Clipping is settled before the loops. A glyph 10 wide at x = -3 draws columns 3 to 9; at x =
    // 635 on a surface 640 wide it draws columns 0 to 4.
    int64_t col0 = std::max<int64_t>(0, -x), col1 = std::min<int64_t>(width, surface.width - x);
    int64_t row0 = std::max<int64_t>(0, -y), row1 = std::min<int64_t>(height, surface.height - y);
    for (int64_t r = row0; r < row1; ++r) {
        const uint8_t* src = font.sheet + size_t(glyph.top + r) * font.sheet_width + glyph.left;
        uint32_t* dst = surface_row(surface, static_cast<int>(y + r));
        for (int64_t c = col0; c < col1; ++c) {
            uint32_t colour = font.palette[src[c]];
            if (colour != 0)
                dst[x + c] = colour;
        }
    }
}

} // namespace

Font* init_font(FontRenderer* renderer, Font* font, const char* file_name)
{
    // Has to come before the load, whose first step frees whatever the font's pointers hold.
    memset(font, 0, sizeof *font);
    font->renderer = renderer;
    if (file_name) {
        size_t n = strlen(file_name);
        font->file_name = static_cast<char*>(malloc(n + 1));
        if (font->file_name)
            memcpy(font->file_name, file_name, n + 1);
    }
    font->color = 0xFFFFFF;
    // The result is not passed on: a font whose file could not be read is still returned.
    load_font_file(font);
    return font;
}

void load_fonts()
{
    // Deselects the current font before the loop deletes the old ones, so current_font cannot
    // point at a deleted font.
    init_font_renderer(&font_renderer);
    for (int i = 0; i < FONT_FILE_COUNT; ++i) {
        delete_font_if_any(fonts[i]);
        fonts[i] = new (std::nothrow) Font;
        if (fonts[i])
            init_font(&font_renderer, fonts[i], FONT_FILES[i]);
    }
}

void free_fonts()
{
    for (Font*& font : fonts) {
        if (font_renderer.current_font == font)
            font_renderer.current_font = nullptr;
        delete_font_if_any(font);
        font = nullptr;
    }
}

int draw_text(FontRenderer* renderer, Surface* destination, int x, int y, const char* text)
{
    const Font* font = renderer ? renderer->current_font : nullptr;
    if (!font || !font->sheet || !destination || !destination->pixels || !text)
        return 0;
    int64_t pen = x;
    // Read as unsigned, bytes above 127 index entries 128 to 255 and not negative ones. With a =
    // 1, b = 6 and c = 2 the pen moves 1 before the glyph and 8 after it.
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; ++c) {
        pen += font->abc_widths[*c].a;
        blit_glyph(*font, font->glyph_rects[*c], *destination, pen, y);
        pen += font->advances[*c];
    }
    return 0;
}

int text_width(const Font* font, const char* text)
{
    if (!font || !text)
        return 0;
    int64_t width = 0;
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; ++c) {
        const AbcWidth& abc = font->abc_widths[*c];
        width += int64_t(abc.a) + abc.b + abc.c;
    }
    return clamp_to_int(width);
}

int font_height(const Font* font)
{
    return font ? font->text_metrics.height : 0;
}

void set_font_color(Font* font, uint32_t color)
{
    if (!font)
        return;
    font->color = color;
    font->palette[1] = color & 0xFFFFFF;
    // The stored bitmap header keeps its own copy of the palette, in the byte order blue, green,
    // red, zero, and has to match.
    if (font->bitmap_info) {
        uint32_t header = font->bitmap_info[0] | font->bitmap_info[1] << 8 | font->bitmap_info[2] << 16 |
                          uint32_t(font->bitmap_info[3]) << 24;
        uint8_t* entry = font->bitmap_info + header + 4; // the loader checked two entries fit
        entry[0] = color & 255;
        entry[1] = (color >> 8) & 255;
        entry[2] = (color >> 16) & 255;
        entry[3] = 0;
    }
}

void select_font(Font* font)
{
    font_renderer.current_font = font;
}

void draw_text_shadowed(Font* font, Surface* surface, const char* text, int x, int y, uint32_t color)
{
    select_font(font);
    // The shadow goes first so that the text lies over it. The font stays selected and keeps the
    // text's colour afterwards.
    set_font_color(font, FONT_SHADOW_COLOR);
    draw_text(&font_renderer, surface, x + 2, y + 2, text);
    set_font_color(font, color);
    draw_text(&font_renderer, surface, x, y, text);
}

Font* get_font(int index)
{
    return index >= 0 && index < FONT_SLOTS ? fonts[index] : nullptr;
}

void set_current_font(FontRenderer* renderer, Font* font)
{
    if (renderer)
        renderer->current_font = font;
}

void init_font_renderer(FontRenderer* renderer)
{
    renderer->current_font = nullptr;
}

Font* new_font(const char* file_name)
{
    Font* font = new (std::nothrow) Font;
    return font ? init_font(&font_renderer, font, file_name) : nullptr;
}

void draw_text_colored(Font* font, Surface* surface, int x, int y, const char* text, uint32_t color)
{
    select_font(font);
    set_font_color(font, color);
    int result = draw_text(&font_renderer, surface, x, y, text);
    if (result != 0)
        report_ddraw_error(static_cast<uint32_t>(result));
}

// Uses the font and colour set last; with no font selected nothing is drawn.
void draw_text_current(Surface* surface, int x, int y, const char* text)
{
    int result = draw_text(&font_renderer, surface, x, y, text);
    if (result != 0)
        report_ddraw_error(static_cast<uint32_t>(result));
}

// The font has to come from new. current_font is not touched here, so a font that is still
// selected has to be deselected first, as free_fonts does.
void delete_font(Font* font)
{
    release_font(font);
    delete font;
}

void delete_font_if_any(Font* font)
{
    if (font)
        delete_font(font);
}
