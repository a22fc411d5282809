#include <gtest/gtest.h>

#include <vector>

#include "engine/render/png_decode.h"
#include "tools/assetgen/writers/file_writers.h"

namespace {

std::vector<uint32_t> numbered_pixels(int w, int h)
{
    std::vector<uint32_t> p(size_t(w) * h);
    for (size_t i = 0; i < p.size(); ++i)
        p[i] = 0x01000000u * uint32_t(i % 200 + 20) + 0x00010203u * uint32_t(i % 50);
    return p;
}

TEST(DecodePng, ExactSizeRoundTripKeepsColoursAndAlpha)
{
    std::vector<uint32_t> source = numbered_pixels(13, 7);
    std::vector<uint8_t> file = encode_png(source.data(), 13, 7);
    std::vector<uint32_t> picture(13 * 7, 0xDEADBEEF);
    ASSERT_EQ(decode_png(file.data(), file.size(), picture.data(), 13 * 4, 13, 7), 0);
    EXPECT_EQ(picture, source);
}

TEST(DecodePng, OtherSizeFillsOnlyTheSharedPart)
{
    std::vector<uint32_t> source = numbered_pixels(10, 6);
    std::vector<uint8_t> file = encode_png(source.data(), 10, 6);
    // Smaller destination: the top left 4 x 3 of the file.
    std::vector<uint32_t> small(4 * 3);
    ASSERT_EQ(decode_png(file.data(), file.size(), small.data(), 16, 4, 3), 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(small[y * 4 + x], source[y * 10 + x]);
    // Larger destination with a wider pitch: the rest is transparent black.
    std::vector<uint32_t> large(20 * 9, 0xDEADBEEF);
    ASSERT_EQ(decode_png(file.data(), file.size(), large.data(), 20 * 4, 16, 9), 0);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(large[y * 20 + x], y < 6 && x < 10 ? source[y * 10 + x] : 0u);
    EXPECT_EQ(large[19], 0xDEADBEEFu); // past the pitch's width nothing is written
}

TEST(DecodePng, FileWithoutAlphaIsOpaque)
{
    PngParts parts;
    parts.width = 2;
    parts.height = 1;
    parts.color_type = 2; // RGB
    parts.scan_lines = {0, 10, 20, 30, 40, 50, 60};
    std::vector<uint8_t> file = encode_png_parts(parts);
    uint32_t picture[2];
    ASSERT_EQ(decode_png(file.data(), file.size(), picture, 8, 2, 1), 0);
    EXPECT_EQ(picture[0], 0xFF0A141Eu);
    EXPECT_EQ(picture[1], 0xFF28323Cu);
}

TEST(DecodePng, DamagedFilesFail)
{
    std::vector<uint32_t> source = numbered_pixels(16, 16);
    std::vector<uint8_t> file = encode_png(source.data(), 16, 16);
    std::vector<uint32_t> picture(16 * 16);
    // Every cut short of the whole image data, read from a buffer of exactly
    // that size (the closing 12-byte chunk adds nothing to the picture).
    for (size_t length = 0; length < file.size() - 12; ++length) {
        std::vector<uint8_t> cut(file.begin(), file.begin() + length);
        EXPECT_EQ(decode_png(cut.empty() ? nullptr : cut.data(), cut.size(), picture.data(), 64, 16, 16), -1)
            << length;
    }
    std::vector<uint8_t> flipped = file;
    flipped[45] ^= 0x55; // inside the compressed data: its checksum no longer matches
    EXPECT_EQ(decode_png(flipped.data(), flipped.size(), picture.data(), 64, 16, 16), -1);
    const char text[] = "not a picture at all";
    EXPECT_EQ(decode_png(text, sizeof text, picture.data(), 64, 16, 16), -1);
    EXPECT_EQ(decode_png(file.data(), file.size(), picture.data(), 32, 16, 16), -1); // pitch too small
    EXPECT_EQ(decode_png(file.data(), file.size(), nullptr, 64, 16, 16), -1);
}

TEST(DecodePng, OversizedHeaderIsRefusedBeforeDecoding)
{
    // A header claiming 20000 x 20000 pixels over a few bytes of data.
    PngParts parts;
    parts.width = 20000;
    parts.height = 20000;
    parts.color_type = 0;
    parts.bit_depth = 1;
    parts.scan_lines.assign(100, 0);
    std::vector<uint8_t> file = encode_png_parts(parts);
    std::vector<uint32_t> picture(16);
    EXPECT_EQ(decode_png(file.data(), file.size(), picture.data(), 16, 4, 4), -1);
}

} // namespace
