/*
 * Checks blit_bitmap and make_tinted_bitmap by their pixels, then the DirectDraw error names and
 * how an error report ends the message loop. The blit tests build a small picture with TestBitmap,
 * draw it into a GuardedFrame through its Surface, and count or sample pixels against a background
 * colour that no picture uses. Rotation is read straight from the buffer make_tinted_bitmap
 * returns, since its size matters as well as its content. The last test changes global quit state
 * and puts it back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "client/presentation/bitmap_blit.h"
#include "engine/platform/keyboard.h"
#include "engine/platform/window.h"
#include "tests/support/guarded_frame.h"

namespace {

constexpr uint32_t BACKGROUND = 0x123456;

// Owns the pixels and points bitmap at them, so the object must outlive the use of its bitmap. A
// copy's bitmap would still point at the first object's pixels.
struct TestBitmap {
    std::vector<uint32_t> pixels;
    Bitmap bitmap;
    TestBitmap(int w, int h, uint32_t fill) : pixels(size_t(w) * h, fill), bitmap{w, h, nullptr}
    {
        bitmap.pixels = pixels.data();
    }
    uint32_t& at(int x, int y) { return pixels[size_t(y) * bitmap.width + x]; }
};

TEST(BlitBitmap, UnrotatedIconArrivesWithBlackTransparent)
{
    TestBitmap icon(16, 8, 0xFF0000);
    for (int x = 0; x < 16; ++x)
        icon.at(x, 3) = 0; // a black stripe
    GuardedFrame frame(40, 30, BACKGROUND);
    Surface s = frame.surface();
    EXPECT_EQ(blit_bitmap(&icon.bitmap, &s, 10, 5, 0, 0.0f, 0xFFFFFF), 1);
    // Eight rows of 16 less the stripe leave 7 * 16 = 112 pixels. With its corner at (10, 5) the
    // icon ends at (10 + 15, 5 + 7) = (25, 12), so (26, 12) is the first column outside.
    EXPECT_EQ(frame.count(0xFF0000), 16 * 7);
    EXPECT_EQ(frame.at(10, 5), 0xFF0000u);
    EXPECT_EQ(frame.at(25, 12), 0xFF0000u);
    EXPECT_EQ(frame.at(12, 8), BACKGROUND); // under the black stripe
    EXPECT_EQ(frame.at(26, 12), BACKGROUND);
}

TEST(BlitBitmap, TintRules)
{
    struct Case {
        uint32_t pixel, tint, expected;
    };
    // A pixel is tinted when its three channels are equal: 0x80 under a tint channel of 0xFF stays
    // 0x80, and under 0 it becomes 0. Transparency is decided after tinting, as the last row
    // shows.
    const Case cases[] = {
        {0xFFFFFF, 0xFF0000, 0xFF0000},    // white becomes exactly the tint
        {0x808080, 0xFF0000, 0x800000},    // grey scales the tint
        {0x808080, 0x00FFFF, 0x008080},
        {0xFF0000, 0x00FF00, 0xFF0000},    // a colour stays as it is
        {0x202040, 0x000000, 0x202040},    // not quite grey: unchanged
        {0x000000, 0xFFFFFF, BACKGROUND},  // black is transparent
        {0xC0C0C0, 0x000000, BACKGROUND},  // tint 0 makes grey black, so it vanishes
    };
    for (const Case& c : cases) {
        TestBitmap icon(2, 2, c.pixel);
        GuardedFrame frame(4, 4, BACKGROUND);
        Surface s = frame.surface();
        blit_bitmap(&icon.bitmap, &s, 0, 0, 0, 0.0f, c.tint);
        EXPECT_EQ(frame.at(1, 1), c.expected) << std::hex << c.pixel << " tint " << c.tint;
    }
}

TEST(BlitBitmap, CentredOnItsPoint)
{
    TestBitmap icon(5, 5, 0xFFFFFF);
    GuardedFrame frame(200, 200, BACKGROUND);
    Surface s = frame.surface();
    blit_bitmap(&icon.bitmap, &s, 100, 100, 1, 0.0f, 0xFFFFFF);
    // The corner is the point less half the size in whole numbers: 100 - 5 / 2 = 98, so the icon
    // covers 98..102 both ways, 25 pixels.
    EXPECT_EQ(frame.count(0xFFFFFF), 25);
    EXPECT_EQ(frame.at(98, 98), 0xFFFFFFu);
    EXPECT_EQ(frame.at(102, 102), 0xFFFFFFu);
    EXPECT_EQ(frame.at(103, 103), BACKGROUND);
    EXPECT_EQ(frame.at(97, 97), BACKGROUND);
}

TEST(BlitBitmap, PositiveAngleTurnsClockwiseAndCornersStayTransparent)
{
    TestBitmap arrow(9, 9, 0);
    for (int y = 0; y < 9; ++y)
        arrow.at(4, y) = y < 4 ? 0xFFFFFF : 0x808080; // white upper half: the arrow points up
    int w = 0, h = 0;
    // The picture comes back in a buffer that the caller must free, with its new size in w and h.
    uint32_t* turned = make_tinted_bitmap(&arrow.bitmap, static_cast<float>(M_PI / 2), 0xFFFFFF, &w, &h);
    ASSERT_NE(turned, nullptr);
    EXPECT_LE(std::abs(w - 9), 1);
    EXPECT_LE(std::abs(h - 9), 1);
    int white = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (turned[y * w + x] == 0xFFFFFF) {
                ++white;
                EXPECT_GT(x, w / 2); // a quarter turn clockwise points it right
                EXPECT_LE(std::abs(y - h / 2), 1);
            }
    // Four white pixels went in; one may be lost when the turned picture is sampled.
    EXPECT_GE(white, 3);
    free(turned);

    // A 45 degree turn grows the picture; its new corners are black.
    TestBitmap square(8, 8, 0xFFFFFF);
    uint32_t* diamond = make_tinted_bitmap(&square.bitmap, static_cast<float>(M_PI / 4), 0xFFFFFF, &w, &h);
    ASSERT_NE(diamond, nullptr);
    // The diagonal of an 8 x 8 square is 8 * 1.414 = 11.3 pixels.
    EXPECT_GE(w, 11);
    EXPECT_EQ(diamond[0], 0u);
    EXPECT_EQ(diamond[w - 1], 0u);
    EXPECT_EQ(diamond[(h - 1) * w], 0u);
    EXPECT_EQ(diamond[(h / 2) * w + w / 2], 0xFFFFFFu);
    free(diamond);
}

TEST(BlitBitmap, BadAnglesDrawUpright)
{
    TestBitmap icon(6, 3, 0);
    // Marks in two opposite corners, in different greys, would give away a turn or a flip. The
    // white tint leaves both unchanged, so the result can be compared with the source directly.
    icon.at(0, 0) = 0xFFFFFF;
    icon.at(5, 2) = 0x808080;
    const float angles[] = {NAN, INFINITY, -INFINITY, 1e30f, -3e9f};
    for (float angle : angles) {
        int w = 0, h = 0;
        uint32_t* pixels = make_tinted_bitmap(&icon.bitmap, angle, 0xFFFFFF, &w, &h);
        ASSERT_NE(pixels, nullptr);
        EXPECT_EQ(w, 6);
        EXPECT_EQ(h, 3);
        EXPECT_EQ(std::vector<uint32_t>(pixels, pixels + 18), icon.pixels) << angle;
        free(pixels);
    }
}

TEST(BlitBitmap, ClippedAtEveryEdge)
{
    TestBitmap icon(10, 10, 0xFFFFFF);
    // The points with INT32_MAX and INT32_MIN are there for the clipping sums, where adding the
    // icon's size or subtracting half of it could overflow.
    const int points[][2] = {{-5, 5}, {35, 5}, {5, -5}, {5, 25}, {-9, -9}, {39, 29}, {INT32_MAX, 0}, {INT32_MIN, INT32_MIN}, {0, INT32_MIN + 1}};
    for (const auto& p : points)
        for (int centred = 0; centred < 2; ++centred)
            for (float angle : {0.0f, 0.7f}) {
                GuardedFrame frame(40, 30, BACKGROUND);
                Surface s = frame.surface();
                blit_bitmap(&icon.bitmap, &s, p[0], p[1], centred, angle, 0xFFFFFF);
                EXPECT_TRUE(frame.guard_intact()) << p[0] << "," << p[1];
            }
    GuardedFrame frame(40, 30, BACKGROUND);
    Surface s = frame.surface();
    blit_bitmap(&icon.bitmap, &s, -5, 25, 0, 0.0f, 0xFFFFFF);
    // At (-5, 25) the columns 0..4 and the rows 25..29 remain of the 10 x 10 icon.
    EXPECT_EQ(frame.count(0xFFFFFF), 5 * 5);
}

TEST(BlitBitmap, MissingBitmapOrSurface)
{
    TestBitmap icon(2, 2, 0xFFFFFF);
    GuardedFrame frame(4, 4, BACKGROUND);
    Surface s = frame.surface();
    EXPECT_EQ(blit_bitmap(nullptr, &s, 0, 0, 0, 0.0f, 0), 0);
    EXPECT_EQ(blit_bitmap(&icon.bitmap, nullptr, 0, 0, 0, 0.0f, 0), 0);
    Surface no_pixels = {nullptr, 16, 4, 4}; // no frame: nothing drawn, but no failure
    EXPECT_EQ(blit_bitmap(&icon.bitmap, &no_pixels, 0, 0, 0, 0.0f, 0), 1);
    EXPECT_EQ(frame.count(BACKGROUND), 16);
}

TEST(DrawingErrors, NamedOrUnknownAndTheLoopEnds)
{
    EXPECT_STREQ(get_ddraw_error_name(0x887601C2), "DDERR_SURFACELOST");
    EXPECT_STREQ(get_ddraw_error_name(0x80070057), "DDERR_INVALIDPARAMS");
    EXPECT_STREQ(get_ddraw_error_name(0x887602A8), "DDERR_NOTPAGELOCKED");
    EXPECT_STREQ(get_ddraw_error_name(0), "Unknown Error");
    // This code shares its upper half, 0x8876, with named ones, so the name must come from the
    // whole value.
    EXPECT_STREQ(get_ddraw_error_name(0x88760001), "Unknown Error");

    ASSERT_EQ(initdirectinput(), 1);
    // Cleared first so that the 1 seen after dispatch_messages can come from this report alone.
    quit_requested = 0;
    testing::internal::CaptureStderr();
    EXPECT_EQ(report_ddraw_error(0x887601C2), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: DDERR_SURFACELOST\n");
    dispatch_messages();
    EXPECT_EQ(quit_requested, 1);
    EXPECT_EQ(quit_code, 0);
    quit_requested = 0;
    release_directinput();
}

} // namespace
