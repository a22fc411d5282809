// The seven bitmap fonts, rasterised in two levels (glyph or background)
// from the DejaVu fonts: only palette entry 1 takes the text colour, so a
// grey edge would keep its fixed colour.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "client/presentation/asset_files.h"
#include "engine/platform/code_page.h"
#include "tools/assetgen/assetgen.h"
#include "tools/assetgen/font_raster.h"
#include "tools/assetgen/writers/file_writers.h"

namespace {

enum Family { MONO, SANS, SERIF };

// One bitmap font to make: the file to rasterise, its size, and the name and family recorded in
// the output. generate_fonts pairs entry i with FONT_FILES[i], so the two lists must be reordered
// together.
struct FontRecipe {
    const char* ttf;
    const char* face_name;
    int pixel_size;
    Family family;
};

// In FontId order, matching FONT_FILES.
const FontRecipe FONT_RECIPES[FONT_FILE_COUNT] = {
    {"DejaVuSansMono-Bold.ttf", "DejaVu Sans Mono", 25, MONO},
    {"DejaVuSans-Bold.ttf", "DejaVu Sans", 12, SANS},
    {"DejaVuSans-Bold.ttf", "DejaVu Sans", 18, SANS},
    {"DejaVuSerif-Bold.ttf", "DejaVu Serif", 20, SERIF},
    {"DejaVuSansMono-Bold.ttf", "DejaVu Sans Mono", 12, MONO},
    {"DejaVuSansMono-Bold.ttf", "DejaVu Sans Mono", 18, MONO},
    {"DejaVuSansMono-Bold.ttf", "DejaVu Sans Mono", 37, MONO},
};

// Stores v in little-endian order whatever the host uses. Going through unsigned keeps the bit
// pattern of negative values: -12 becomes F4 FF FF FF.
void put_i32(uint8_t* p, int32_t v)
{
    uint32_t u = static_cast<uint32_t>(v);
    p[0] = u & 255;
    p[1] = (u >> 8) & 255;
    p[2] = (u >> 16) & 255;
    p[3] = u >> 24;
}

// The description of the source font that the file carries along.
void fill_log_font(uint8_t* log_font, const FontRecipe& recipe)
{
    memset(log_font, 0, FONT_LOG_FONT_SIZE);
    // In a Windows log font a negative height means the character height; a positive one would
    // mean the cell height.
    put_i32(log_font + 0, -recipe.pixel_size); // character height
    put_i32(log_font + 16, 700);               // bold
    log_font[26] = 3;                          // not anti-aliased
    log_font[27] = recipe.family == MONO ? 0x31 : recipe.family == SANS ? 0x22 : 0x12;
    // At most 31 characters are copied, and the zeros from memset end the name.
    strncpy(reinterpret_cast<char*>(log_font + 28), recipe.face_name, 31);
}

// Works in two passes: all glyphs are rendered first, because the cell must fit the widest of
// them, and only then are they placed on the sheet.
int make_font(const FontRecipe& recipe, FontSheet* sheet)
{
    FT_Face face = open_dejavu_face(recipe.ttf, recipe.pixel_size);
    if (!face)
        return 1;
    int ascent = 0, descent = 0;
    get_face_extent(face, &ascent, &descent);
    // One image for each code from 32 to 255, stored at code - 32.
    GlyphImage glyphs[224];
    for (int c = 32; c < 256; ++c) {
        uint32_t unicode = unicode_from_cp1252(static_cast<uint8_t>(c));
        // The five bytes the code page leaves undefined draw as a space.
        if (render_glyph(face, unicode ? unicode : ' ', true, &glyphs[c - 32]) != 0) {
            close_face(face);
            return 1;
        }
        if (!unicode)
            glyphs[c - 32].coverage.assign(glyphs[c - 32].coverage.size(), 0);
    }
    close_face(face);

    // Starting at 1 keeps the sheet from having no width even if every glyph were empty.
    int cell_width = 1, max_advance = 0;
    for (const GlyphImage& g : glyphs) {
        cell_width = std::max(cell_width, g.width);
        max_advance = std::max(max_advance, g.advance);
    }
    const int cell_height = ascent + descent;
    sheet->width = cell_width * 16;
    sheet->height = cell_height * 14;
    sheet->indices.assign(size_t(sheet->width) * sheet->height, 0);
    for (int j = 0; j < 224; ++j) {
        const GlyphImage& g = glyphs[j];
        // Cells run 16 to a row. 'A' is code 65, so j = 33 and it lands in column 1 of row 2.
        const int cell_x = (j % 16) * cell_width, cell_y = (j / 16) * cell_height;
        for (int y = 0; y < g.rows; ++y) {
            // The baseline lies ascent rows below the cell's top: with ascent 12 and top 9 the
            // glyph starts at row 3. Rows outside the cell are skipped, as they would spill into
            // the cell above or below.
            int sy = ascent - g.top + y;
            if (sy < 0 || sy >= cell_height)
                continue;
            for (int x = 0; x < g.width; ++x)
                if (g.coverage[size_t(y) * g.width + x] > 127)
                    sheet->indices[size_t(cell_y + sy) * sheet->width + cell_x + x] = 1;
        }
        // The glyph is drawn flush with the cell's left side, so its bearing survives only in
        // these three widths, which add up to the advance: left 1, width 6 and advance 8 give {1,
        // 6, 1}. An empty glyph such as the space counts as one column wide, and the last width
        // makes up for it.
        int b = std::max(1, g.width);
        sheet->abc[j] = {g.left, static_cast<uint32_t>(b), g.advance - g.left - b};
    }

    TextMetrics& m = sheet->metrics;
    m = {};
    m.height = cell_height;
    m.ascent = ascent;
    m.descent = descent;
    // The part of the cell height beyond the nominal size: a cell of 30 for a 25-pixel font gives
    // 5.
    m.internal_leading = cell_height - recipe.pixel_size;
    m.average_width = glyphs['x' - 32].advance;
    m.maximum_width = max_advance;
    m.weight = 700;
    m.aspect_x = 96;
    m.aspect_y = 96;
    m.first_char = 32;
    m.last_char = 255;
    m.default_char = '?';
    m.break_char = ' ';
    m.pitch_and_family = recipe.family == MONO ? 0x36 : recipe.family == SANS ? 0x27 : 0x17;
    fill_log_font(sheet->log_font, recipe);
    sheet->glyph_color = 0xFFFFFF;
    return 0;
}

} // namespace

int generate_fonts(const AssetContext& context)
{
    if (make_folder(context.out_dir + "/fonts"))
        return 1;
    // Each font is written as soon as it is made, so a failure stops the run but leaves the
    // earlier files in place.
    for (int i = 0; i < FONT_FILE_COUNT; ++i) {
        FontSheet sheet;
        if (make_font(FONT_RECIPES[i], &sheet) != 0)
            return 1;
        std::vector<uint8_t> file = encode_font_file(sheet);
        if (write_file_bytes(context.out_dir + "/" + FONT_FILES[i], file.data(), file.size()))
            return 1;
    }
    return 0;
}
