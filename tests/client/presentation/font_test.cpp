/*
 * Checks font loading, text measuring and text drawing against a font file built in memory.
 * FontTest loads that file into a Font, and expected_frame works out separately which pixels a
 * text must colour, so whole frames can be compared. The FontFile tests damage the bytes, leave
 * the file out or read it from disk, and expect a refused font to remain usable as an empty one.
 * Tests that select a font clear font_renderer.current_font before releasing it, because the
 * renderer is shared between them.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "client/presentation/fonts.h"
#include "tests/support/font_fixture.h"
#include "tests/support/guarded_frame.h"

namespace {

constexpr uint32_t BACKGROUND = 0x203040;

class FontTest : public ::testing::Test {
protected:
    Font font;
    std::vector<uint8_t> file = make_fixture_font_file();

    void SetUp() override
    {
        // Without a file name init_font leaves the font empty, and the bytes are then loaded from
        // memory.
        init_font(&font_renderer, &font, nullptr);
        ASSERT_EQ(load_font_data(&font, file.data(), file.size()), 1);
    }
    void TearDown() override
    {
        // The renderer outlives this test's font, so its pointer must go before the font does.
        font_renderer.current_font = nullptr;
        release_font(&font);
    }

    // Where the fixture's glyphs must land for text drawn at (x, y).
    static std::vector<uint32_t> expected_frame(int w, int h, const char* text, int x, int y, uint32_t color)
    {
        std::vector<uint32_t> out(size_t(w) * h, BACKGROUND);
        int pen = x;
        // Read as unsigned so that codes from 128 up stay positive and do not fall under the test
        // for codes below 32.
        for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
            int c = *p;
            if (c < 32)
                continue;
            // The pen first moves by a, the glyph fills b columns from there, and b + c leads on
            // to the next character. A glyph partly outside the frame still moves the pen by its
            // full width.
            pen += fixture_a(c);
            for (int gy = 0; gy < FIXTURE_CELL_HEIGHT; ++gy)
                for (int gx = 0; gx < fixture_b(c); ++gx)
                    if (fixture_pixel(c, gx, gy) && pen + gx >= 0 && pen + gx < w && y + gy >= 0 && y + gy < h)
                        out[size_t(y + gy) * w + pen + gx] = color;
            pen += fixture_b(c) + fixture_c(c);
        }
        return out;
    }

    // Copies the frame row by row, in the same order as expected_frame, so that the two vectors
    // compare directly.
    static std::vector<uint32_t> inner(GuardedFrame& frame)
    {
        std::vector<uint32_t> out;
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x)
                out.push_back(frame.at(x, y));
        return out;
    }
};

TEST_F(FontTest, MetricsFollowTheFile)
{
    EXPECT_EQ(font_height(&font), FIXTURE_CELL_HEIGHT);
    EXPECT_EQ(text_width(&font, ""), 0);
    // 200 and 255 turn negative where char is signed, so text_width has to read its text as
    // unsigned bytes.
    for (int c : {int('A'), int(' '), 200, 255}) {
        char text[2] = {static_cast<char>(c), 0};
        EXPECT_EQ(text_width(&font, text), fixture_a(c) + fixture_b(c) + fixture_c(c)) << c;
    }
    EXPECT_EQ(text_width(&font, "Ab"), text_width(&font, "A") + text_width(&font, "b"));
    EXPECT_EQ(text_width(&font, "A\x01\x1f"), text_width(&font, "A")); // below 32 counts 0
    EXPECT_EQ(font.cell_width, FIXTURE_CELL_WIDTH);
    EXPECT_EQ(font.cell_height, FIXTURE_CELL_HEIGHT);
    // The stored advance leaves out a, which text_width adds on top.
    EXPECT_EQ(font.advances[int('A')], fixture_b('A') + fixture_c('A'));
    EXPECT_EQ(font.color, 0xFFFFFFu);
}

TEST_F(FontTest, GlyphsLandAsTheSheetHoldsThem)
{
    // The last literal is split because \x02B would otherwise be read as a single hex escape.
    const char* texts[] = {"A", "Hello", "\xE9\xFF\x80", ("A\x01\x02" "B")};
    for (const char* text : texts) {
        GuardedFrame frame(120, 30, BACKGROUND);
        Surface s = frame.surface();
        select_font(&font);
        set_font_color(&font, 0x11EE22);
        EXPECT_EQ(draw_text(&font_renderer, &s, 7, 4, text), 0);
        EXPECT_EQ(inner(frame), expected_frame(120, 30, text, 7, 4, 0x11EE22)) << text;
    }
}

TEST_F(FontTest, ShadowIsGreyTwoPixelsDownRight)
{
    GuardedFrame frame(60, 20, BACKGROUND);
    Surface s = frame.surface();
    draw_text_shadowed(&font, &s, "W", 3, 2, 0xFF0000);
    std::vector<uint32_t> shadow = expected_frame(60, 20, "W", 5, 4, FONT_SHADOW_COLOR);
    std::vector<uint32_t> top = expected_frame(60, 20, "W", 3, 2, 0xFF0000);
    // The text lies over its shadow, so the shadow shows just where the text left the background.
    // Its offset of two takes (3, 2) to (5, 4).
    for (size_t i = 0; i < top.size(); ++i)
        if (top[i] == BACKGROUND)
            top[i] = shadow[i];
    EXPECT_EQ(inner(frame), top);
    EXPECT_EQ(font_renderer.current_font, &font);
}

TEST_F(FontTest, BlackTextIsInvisible)
{
    GuardedFrame frame(60, 20, BACKGROUND);
    Surface s = frame.surface();
    select_font(&font);
    // Colour 0 is the transparent value here, so no pixel of the frame may change.
    set_font_color(&font, 0x000000);
    draw_text(&font_renderer, &s, 0, 0, "WWW");
    EXPECT_EQ(frame.count(BACKGROUND), 60 * 20);
}

TEST_F(FontTest, ClippedAtEveryEdge)
{
    std::string line(111, 'M');
    const int points[][2] = {{-5, 3}, {50, 3}, {3, -6}, {3, 15}, {-1000, -1000}, {INT_MAX, 0},
                             {INT_MIN, 0}, {0, INT_MAX}, {0, INT_MIN}, {-7, 13}};
    for (const auto& p : points) {
        GuardedFrame frame(60, 20, BACKGROUND);
        Surface s = frame.surface();
        select_font(&font);
        draw_text(&font_renderer, &s, p[0], p[1], line.c_str());
        EXPECT_TRUE(frame.guard_intact()) << p[0] << "," << p[1];
        // Whole frames are compared at three points that lie partly inside. At the INT_MAX points
        // the sums in expected_frame could overflow, so there the guard check has to do.
        if (p[0] == -5 || p[0] == 50 || p[0] == -7) {
            EXPECT_EQ(inner(frame), expected_frame(60, 20, line.c_str(), p[0], p[1], 0xFFFFFF));
        }
    }
}

TEST_F(FontTest, TopDownSheetDrawsTheSame)
{
    // The same font stored with its rows from the top (a negative height).
    FontSheet sheet = make_fixture_font();
    std::vector<uint8_t> top_down = encode_font_file(sheet);
    // A bitmap row is padded to a multiple of 4 bytes. The pixels follow the 14 byte file header,
    // the 40 byte info header and 256 colours of 4 bytes, at 1078.
    const size_t stride = (size_t(sheet.width) + 3) & ~size_t(3), pixels = 14 + 40 + 1024;
    for (int y = 0; y < sheet.height; ++y)
        memcpy(&top_down[pixels + y * stride], &sheet.indices[size_t(y) * sheet.width], size_t(sheet.width));
    int32_t negative = -sheet.height;
    // The height field lies 8 bytes into the info header, at 14 + 8 = 22. A negative height tells
    // the reader that the first stored row is the top one.
    memcpy(&top_down[22], &negative, 4);
    Font other;
    init_font(&font_renderer, &other, nullptr);
    ASSERT_EQ(load_font_data(&other, top_down.data(), top_down.size()), 1);
    GuardedFrame a(80, 20, BACKGROUND), b(80, 20, BACKGROUND);
    Surface sa = a.surface(), sb = b.surface();
    select_font(&font);
    draw_text(&font_renderer, &sa, 2, 2, "gHq");
    select_font(&other);
    draw_text(&font_renderer, &sb, 2, 2, "gHq");
    EXPECT_EQ(inner(a), inner(b));
    font_renderer.current_font = nullptr;
    release_font(&other);
}

// Offsets of the file's fields, as the fixture writes it.
constexpr size_t PIXELS = 14 + 40 + 1024;
// The sheet takes 140 rows of 128 bytes, which puts the metrics at 1078 + 17920 = 18998.
constexpr size_t METRICS = PIXELS + 128 * 140;
// Twelve bytes per character from code 32 on, with the glyph width b at byte 4: for 'A' that is
// ABC + 12 * 33 + 4.
constexpr size_t ABC = METRICS + 56;

// Overwrites four bytes in the machine's own order, which matches the file on a little-endian
// machine. The caller keeps at + 4 within the vector.
void put32(std::vector<uint8_t>& f, size_t at, uint32_t v)
{
    memcpy(&f[at], &v, 4);
}

TEST(FontFile, MalformedFilesAreRefused)
{
    const std::vector<uint8_t> good = make_fixture_font_file();
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    // Several values sit just past a limit. Pixels at 61 start one byte before 14 + 40 + two
    // colours of 4 bytes, and an info header of 1060 leaves 4 bytes, a single colour, before the
    // pixels at 1078. A height of 141 asks for 128 bytes more than the 140 stored rows hold. The
    // values near 0xFFFFFFFF would pass a range check whose 32 bit sum wraps round to a small
    // number.
    const Case cases[] = {
        {"reserved words 0, as in a plain bitmap", [](auto& f) { f[6] = f[7] = f[8] = f[9] = 0; }},
        {"not BM", [](auto& f) { f[0] = 'X'; }},
        {"pixels before the colours", [](auto& f) { put32(f, 10, 61); }},
        {"pixels after the metrics", [](auto& f) { put32(f, 10, static_cast<uint32_t>(METRICS + 4)); }},
        {"metrics past the end", [](auto& f) { put32(f, 2, static_cast<uint32_t>(f.size() - 2803)); }},
        {"metrics offset wraps", [](auto& f) { put32(f, 2, 0xFFFFFFF0u); }},
        {"info header too short", [](auto& f) { put32(f, 14, 39); }},
        {"info header leaves no colours", [](auto& f) { put32(f, 14, 14 + 40 + 1024 - 14 - 4); }},
        {"one colour used", [](auto& f) { put32(f, 14 + 32, 1); }},
        {"24 bits a pixel", [](auto& f) { f[14 + 14] = 24; }},
        {"compressed", [](auto& f) { put32(f, 14 + 16, 1); }},
        {"narrower than 16", [](auto& f) { put32(f, 18, 15); }},
        {"shorter than 14 rows", [](auto& f) { put32(f, 22, 13); }},
        {"taller than 4096", [](auto& f) { put32(f, 22, 4097); }},
        {"height INT_MIN", [](auto& f) { put32(f, 22, 0x80000000u); }},
        {"huge width", [](auto& f) { put32(f, 18, 0x7FFFFFFFu); }},
        {"fewer pixel bytes than rows", [](auto& f) { put32(f, 22, 141); }},
        {"glyph wider than its cell", [](auto& f) { put32(f, ABC + 12 * ('A' - 32) + 4, FIXTURE_CELL_WIDTH + 1); }},
        {"glyph width wraps", [](auto& f) { put32(f, ABC + 12 * 100 + 4, 0xFFFFFFFFu); }},
        {"cut inside the metrics", [](auto& f) { f.resize(f.size() - 1); }},
        {"cut inside the header", [](auto& f) { f.resize(12); }},
        {"empty", [](auto& f) { f.clear(); }},
    };
    for (const Case& c : cases) {
        // A fresh copy keeps the damage of one case out of the next.
        std::vector<uint8_t> bad = good;
        c.damage(bad);
        Font font;
        init_font(&font_renderer, &font, nullptr);
        EXPECT_EQ(load_font_data(&font, bad.data(), bad.size()), 0) << c.what;
        EXPECT_EQ(font.sheet, nullptr) << c.what;
        EXPECT_EQ(text_width(&font, "Refused"), 0) << c.what;
        EXPECT_EQ(font_height(&font), 0) << c.what;
        GuardedFrame frame(40, 20, BACKGROUND);
        Surface s = frame.surface();
        select_font(&font);
        draw_text(&font_renderer, &s, 0, 0, "Refused");
        set_font_color(&font, 0xFF0000); // stores the colour only
        EXPECT_EQ(font.color, 0xFF0000u);
        EXPECT_EQ(frame.count(BACKGROUND), 40 * 20) << c.what;
        font_renderer.current_font = nullptr;
        release_font(&font);
    }
}

TEST(FontFile, MissingFileLeavesAnEmptyFontBehind)
{
    Font* font = new_font("fonts/no such font.bmp");
    ASSERT_NE(font, nullptr);
    EXPECT_STREQ(font->file_name, "fonts/no such font.bmp");
    EXPECT_EQ(font->sheet, nullptr);
    EXPECT_EQ(font->color, 0xFFFFFFu);
    EXPECT_EQ(text_width(font, "abc"), 0);
    draw_text_colored(font, nullptr, 0, 0, "abc", 0xFFFFFF); // no surface: nothing, no report
    draw_text_current(nullptr, 0, 0, "abc");
    EXPECT_EQ(font_renderer.current_font, font);
    // The font is still selected after the draw calls, so it is deselected before being deleted.
    font_renderer.current_font = nullptr;
    delete_font_if_any(font);
    delete_font_if_any(nullptr);
    EXPECT_EQ(text_width(nullptr, "abc"), 0);
    EXPECT_EQ(font_height(nullptr), 0);
}

TEST(FontFile, ReadFromDiskLikeFromMemory)
{
    // mkstemp writes the final name into this array, so it cannot be a string constant.
    char path[] = "/tmp/kmr-font-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    std::vector<uint8_t> bytes = make_fixture_font_file();
    bytes.resize(bytes.size() + 100, 0xAA); // anything after the metrics is ignored
    FILE* f = fdopen(fd, "wb");
    fwrite(bytes.data(), 1, bytes.size(), f);
    // Closes fd as well and flushes the bytes, which must be on disk before init_font opens the
    // path.
    fclose(f);
    Font font;
    init_font(&font_renderer, &font, path);
    EXPECT_NE(font.sheet, nullptr);
    EXPECT_EQ(font_height(&font), FIXTURE_CELL_HEIGHT);
    // The two indices just outside the valid slots 0..FONT_SLOTS - 1.
    EXPECT_EQ(get_font(-1), nullptr);
    EXPECT_EQ(get_font(FONT_SLOTS), nullptr);
    release_font(&font);
    remove(path);
}

} // namespace
