/*
 * Draws images, lines and text into small in-memory frames and compares the resulting pixels with
 * values worked out by hand or taken from a second drawing. The draw functions write to one shared
 * target, so each frame has to be bound before anything is drawn into it. Where coordinates leave
 * the frame, the tests also ask GuardedFrame whether its guard is still intact. Image positions
 * and zooms are 16.16 fixed point, while lines and text take whole pixels.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "engine/render/draw_2d.h"
#include "engine/render/text_6x8.h"
#include "tests/support/guarded_frame.h"

namespace {

// 1.0 in 16.16 fixed point: a whole pixel n is n << 16, and a zoom of one half is 0x8000.
constexpr int32_t FIXED_ONE = 0x10000;
constexpr uint32_t BACKGROUND = 0x102030;

void bind(GuardedFrame& frame)
{
    // The target stays set after the frame is gone, so a test that makes a new frame must bind it
    // before the next draw.
    set_draw_target(frame.pixels(), frame.pitch(), frame.width, frame.height);
}

// Bounding box of the pixels that differ from the background.
struct Box {
    // The box starts inside out, so the first differing pixel sets all four sides. If nothing was
    // drawn, left stays greater than right and no expected box can match.
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
};

Box changed_box(GuardedFrame& frame)
{
    Box b;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x)
            if (frame.at(x, y) != BACKGROUND) {
                b.left = std::min(b.left, x);
                b.top = std::min(b.top, y);
                b.right = std::max(b.right, x);
                b.bottom = std::max(b.bottom, y);
            }
    return b;
}

TEST(DrawImage, TintRules)
{
    struct Case {
        uint32_t pixel, tint, expected;
    };
    // Tinting scales each channel by the tint's channel, so 0x80 under 0xFF stays 0x80 and under 0
    // becomes 0. Alpha then blends with the background: for red at alpha 0x80, 0x10 + (0xFF -
    // 0x10) * 128 / 255 is about 136, or 0x88. Tint 0 is a case of its own, a plain copy, and not
    // a multiplication by zero.
    const Case cases[] = {
        {0xFFFFFFFF, 0xFF454545, 0x454545}, // the dark bar: white tinted
        {0xFF123456, 0xFFFFFFFF, 0x123456}, // full tint: unchanged
        {0x00123456, 0xFFFFFFFF, BACKGROUND}, // transparent stays out
        {0x00123456, 0, 0x123456},          // tint 0: copied as it is, alpha ignored
        {0xFFFFFFFF, 0xFFFFFF33, 0xFFFF33},
        {0xFF808080, 0xFFFF0000, 0x800000},
        {0x80FFFFFF, 0xFFFFFFFF, 0x889098}, // half alpha: halfway to the background
        {0xFFFFFFFF, 0x80FFFFFF, 0x889098}, // the tint's alpha counts too
    };
    for (const Case& c : cases) {
        GuardedFrame frame(8, 8, BACKGROUND);
        bind(frame);
        uint32_t picture[4] = {c.pixel, c.pixel, c.pixel, c.pixel};
        // The pitch is in bytes: 8 for two pixels of 4 bytes each.
        draw_image(picture, 8, 2, 2, 0, 0, 0, 0, FIXED_ONE, FIXED_ONE, c.tint);
        EXPECT_EQ(frame.at(0, 0), c.expected) << std::hex << c.pixel << " tint " << c.tint;
        EXPECT_EQ(frame.at(1, 1), c.expected);
        // The first pixel past the 2 x 2 picture shows that it does not spill over its lower right
        // corner.
        EXPECT_EQ(frame.at(2, 2), BACKGROUND);
    }
}

TEST(DrawImage, ReferencePointAndZoomPlaceThePicture)
{
    std::vector<uint32_t> white(16 * 16, 0xFFFFFFFF);
    struct Case {
        int w, h;
        int32_t ref_x, ref_y, screen_x, screen_y, zoom_x, zoom_y;
        Box expected;
    };
    // The left edge is screen_x - ref_x * zoom_x, and the right edge is inclusive. The centred
    // picture starts at 100 - 8 = 92 and ends at 92 + 16 - 1 = 107. At half size it starts at 50 -
    // 8 * 0.5 = 46 and covers 8 pixels, up to 53. The bar has zooms of 25 and 5, so 4 x 4 becomes
    // 100 x 20.
    const Case cases[] = {
        // a 4 x 4 picture stretched into a 100 x 20 bar from its top left corner
        {4, 4, 0, 0, 10 << 16, 30 << 16, int32_t(100 * 0.25 * 65536), 0x50000, {10, 30, 109, 49}},
        // a 16 x 16 picture centred on (100, 100)
        {16, 16, 8 << 16, 8 << 16, 100 << 16, 100 << 16, FIXED_ONE, FIXED_ONE, {92, 92, 107, 107}},
        // the top right corner as reference point, at (w - 15, 15)
        {16, 16, 16 << 16, 0, 185 << 16, 15 << 16, FIXED_ONE, FIXED_ONE, {169, 15, 184, 30}},
        // half size about the centre
        {16, 16, 8 << 16, 8 << 16, 50 << 16, 50 << 16, FIXED_ONE / 2, FIXED_ONE / 2, {46, 46, 53, 53}},
    };
    for (const Case& c : cases) {
        GuardedFrame frame(200, 150, BACKGROUND);
        bind(frame);
        draw_image(white.data(), c.w * 4, c.w, c.h, c.ref_x, c.ref_y, c.screen_x, c.screen_y, c.zoom_x, c.zoom_y,
                   0xFFFFFFFF);
        Box b = changed_box(frame);
        EXPECT_EQ(b.left, c.expected.left);
        EXPECT_EQ(b.top, c.expected.top);
        EXPECT_EQ(b.right, c.expected.right);
        EXPECT_EQ(b.bottom, c.expected.bottom);
        // Both edges belong to the box, hence the + 1. The box alone would not notice holes, so
        // the count must equal the full area, 100 * 20 = 2000 for the bar.
        int area = (c.expected.right - c.expected.left + 1) * (c.expected.bottom - c.expected.top + 1);
        EXPECT_EQ(frame.count(0xFFFFFF), area);
    }
}

TEST(DrawImage, ZoomPicksSourcePixelsInOrder)
{
    uint32_t picture[4] = {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004}; // 2 x 2
    GuardedFrame frame(8, 8, BACKGROUND);
    bind(frame);
    draw_image(picture, 8, 2, 2, 0, 0, 0, 0, 2 * FIXED_ONE, 2 * FIXED_ONE, 0xFFFFFFFF);
    // At zoom 2 the screen pixel (x, y) shows source pixel (x / 2, y / 2), so each source pixel
    // fills a 2 x 2 square and rows keep their order.
    const uint32_t expected[4][4] = {{1, 1, 2, 2}, {1, 1, 2, 2}, {3, 3, 4, 4}, {3, 3, 4, 4}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(frame.at(x, y), expected[y][x]) << x << "," << y;
}

TEST(DrawImage, ClippedAtEveryEdgeAndHarmlessForExtremeInput)
{
    std::vector<uint32_t> picture(32 * 32, 0xFF777777);
    struct Case {
        int32_t x, y, zoom;
    };
    // Besides pictures crossing each edge, these cover the smallest zoom, zero, a negative one and
    // the largest. -32768 and 32767 are the extreme whole coordinates that still fit 16.16 after
    // the shift.
    const Case cases[] = {
        {-20, 5, FIXED_ONE}, {50, 5, FIXED_ONE},  {5, -20, FIXED_ONE},   {5, 50, FIXED_ONE},
        {-20, -20, FIXED_ONE}, {50, 50, FIXED_ONE}, {-5, -5, 40 * FIXED_ONE}, {-32000, -32000, INT_MAX},
        {32000, 32000, INT_MAX}, {0, 0, 1},        {-32768, 32767, FIXED_ONE}, {10, 10, 0}, {10, 10, -FIXED_ONE},
    };
    for (const Case& c : cases) {
        GuardedFrame frame(64, 48, BACKGROUND);
        bind(frame);
        draw_image(picture.data(), 32 * 4, 32, 32, 16 << 16, 16 << 16, c.x << 16, c.y << 16, c.zoom, c.zoom,
                   0xFFFFFFFF);
        // The second draw puts the reference point at the limits of int32_t, where 32-bit products
        // and differences would overflow, and uses tint 0 to run the plain copy too.
        draw_image(picture.data(), 32 * 4, 32, 32, INT_MIN, INT_MAX, c.x << 16, c.y << 16, c.zoom, c.zoom, 0);
        EXPECT_TRUE(frame.guard_intact()) << c.x << "," << c.y;
    }
    // Partly outside: exactly the visible part is drawn.
    GuardedFrame frame(64, 48, BACKGROUND);
    bind(frame);
    draw_image(picture.data(), 32 * 4, 32, 32, 0, 0, -10 << 16, 40 << 16, FIXED_ONE, FIXED_ONE, 0xFFFFFFFF);
    // Starting at x -10, 32 - 10 = 22 columns remain; starting at y 40, the 48-row frame has room
    // for 8 rows.
    EXPECT_EQ(frame.count(0x777777), 22 * 8);
    EXPECT_TRUE(frame.guard_intact());
}

TEST(DrawImage, NothingWithoutAFrameOrPicture)
{
    // Earlier tests leave a target behind, so it is cleared explicitly to reach the unbound case.
    set_draw_target(nullptr, 0, 0, 0);
    uint32_t pixel = 0xFFFFFFFF;
    draw_image(&pixel, 4, 1, 1, 0, 0, 0, 0, FIXED_ONE, FIXED_ONE, 0); // no frame bound: no crash
    GuardedFrame frame(8, 8, BACKGROUND);
    bind(frame);
    draw_image(nullptr, 4, 1, 1, 0, 0, 0, 0, FIXED_ONE, FIXED_ONE, 0);
    EXPECT_EQ(frame.count(BACKGROUND), 64);
}

TEST(DrawLine, EndsIncludedAndExactPixels)
{
    GuardedFrame frame(16, 16, BACKGROUND);
    bind(frame);
    draw_line_2d(2, 3, 9, 3, 0xFF00FF00); // colour's top byte ignored
    for (int x = 2; x <= 9; ++x)
        EXPECT_EQ(frame.at(x, 3), 0x00FF00u);
    EXPECT_EQ(frame.count(0x00FF00), 8);

    GuardedFrame diagonal(16, 16, BACKGROUND);
    bind(diagonal);
    // Drawn from the lower right to the upper left, so both steps are negative. Both ends count: 1
    // to 10 is ten pixels.
    draw_line_2d(10, 10, 1, 1, 0xFF);
    for (int i = 1; i <= 10; ++i)
        EXPECT_EQ(diagonal.at(i, i), 0xFFu);
    EXPECT_EQ(diagonal.count(0xFF), 10);

    GuardedFrame point(4, 4, BACKGROUND);
    bind(point);
    // A line of no length still draws its single pixel.
    draw_line_2d(1, 2, 1, 2, 0x123);
    EXPECT_EQ(point.at(1, 2), 0x123u);
    EXPECT_EQ(point.count(0x123), 1);
}

TEST(DrawLine, ClippedLineKeepsTheUnclippedPixels)
{
    struct Case {
        int x0, y0, x1, y1;
    };
    // A clipped line must enter the frame with the rounding it would have had coming from its real
    // start; starting afresh at the edge would shift pixels. Some of these lines leave the big
    // frame too, but at a different point: the second starts at y -10 there and at y -50 on the
    // small one.
    const Case cases[] = {{-30, -7, 70, 40}, {5, -50, 20, 90}, {-100, 10, 100, 12}, {60, 60, -60, -5}, {0, 47, 63, 0}};
    for (const Case& c : cases) {
        // The same line on a big frame and on a window of it offset by (40, 40).
        GuardedFrame big(160, 140, BACKGROUND);
        bind(big);
        draw_line_2d(c.x0 + 40, c.y0 + 40, c.x1 + 40, c.y1 + 40, 0xFFFFFF);
        GuardedFrame small(64, 48, BACKGROUND);
        bind(small);
        draw_line_2d(c.x0, c.y0, c.x1, c.y1, 0xFFFFFF);
        EXPECT_TRUE(small.guard_intact());
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
                ASSERT_EQ(small.at(x, y), big.at(x + 40, y + 40)) << x << "," << y;
    }
    GuardedFrame frame(64, 48, BACKGROUND);
    bind(frame);
    // The distance from INT_MIN to INT_MAX is 2^32 - 1, too large for a 32-bit int. Only the guard
    // is checked for these lines, not their pixels.
    draw_line_2d(INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0xFFFFFF);
    draw_line_2d(INT_MAX, 0, INT_MIN, 20, 0xFFFFFF);
    draw_line_2d(-5, 1000000, -5, -1000000, 0xFFFFFF);
    EXPECT_TRUE(frame.guard_intact());
}

TEST(Text6x8, GlyphCellsAndAdvance)
{
    GuardedFrame frame(40, 10, BACKGROUND);
    bind(frame);
    draw_text_6x8(1, 1, 0xFFFF0000, "AA");
    const uint8_t* a = get_glyph_6x8('A');
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 6; ++c) {
            // Each glyph row is one byte with its leftmost pixel in bit 0x20 and the sixth in bit
            // 0x01.
            uint32_t expected = (a[r] & (0x20 >> c)) ? 0xFF0000u : BACKGROUND;
            EXPECT_EQ(frame.at(1 + c, 1 + r), expected);
            EXPECT_EQ(frame.at(7 + c, 1 + r), expected); // the second 'A' six pixels on
        }
    // A glyph-less character keeps its cell empty but takes its room.
    GuardedFrame gap(40, 10, BACKGROUND);
    bind(gap);
    // The literal is split because A is a hex digit: written together, \x01A would be read as one
    // escape.
    draw_text_6x8(0, 0, 0xFFFFFF, "\x01" "A");
    EXPECT_EQ(gap.at(6 + 2, 0), 0xFFFFFFu); // the top of 'A' in the second cell
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(gap.at(x, y), BACKGROUND);
}

TEST(Text6x8, ClippedAtEveryEdge)
{
    std::string line(111, 'W'); // 666 pixels, longer than the frame
    // At x -665 only the last column of the 666 is inside the frame, and at -700 the line ends
    // before it. From INT_MAX - 3 the first advance of six pixels would already overflow an int.
    const int positions[][2] = {{-3, 2}, {30, 2}, {5, -4}, {5, 44}, {-700, 0}, {0, -9}, {INT_MAX - 3, 0},
                                {INT_MIN, INT_MIN}, {-665, 20}, {0, INT_MAX}};
    for (const auto& p : positions) {
        GuardedFrame frame(64, 48, BACKGROUND);
        bind(frame);
        draw_text_6x8(p[0], p[1], 0xFFFFFF, line.c_str());
        EXPECT_TRUE(frame.guard_intact()) << p[0] << "," << p[1];
    }
    GuardedFrame frame(64, 48, BACKGROUND);
    bind(frame);
    // An intact guard would also result from drawing nothing, so a line that begins 3 pixels left
    // of the frame must still leave visible pixels.
    draw_text_6x8(-3, 2, 0xFFFFFF, line.c_str());
    EXPECT_GT(frame.count(0xFFFFFF), 0);
}

} // namespace
