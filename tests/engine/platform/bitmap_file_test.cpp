/*
 * Feeds the bitmap loader files held in memory and checks the size and pixels it returns, or that
 * it returns null for a damaged file. Good input comes from the asset tool's encoder or is
 * assembled byte by byte with put32. A loaded bitmap belongs to the caller, who hands it back
 * through free_bitmap.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/platform/bitmap_file.h"
#include "tools/assetgen/writers/file_writers.h"

namespace {

// Writes x at byte offset at, lowest byte first as BMP headers store numbers. A write that would
// run past the end is dropped whole; the vector is not grown.
void put32(std::vector<uint8_t>& v, size_t at, uint32_t x)
{
    if (v.size() < at + 4)
        return;
    for (int b = 0; b < 4; ++b)
        v[at + b] = static_cast<uint8_t>(x >> (8 * b));
}

TEST(BitmapFile, TwentyFourBitBottomUpRoundTrip)
{
    // Three 24-bit pixels take 9 bytes, which the format pads to 12, so this width also covers row
    // padding.
    const uint32_t pixels[6] = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0x808080, 0xFFFFFF}; // 3 x 2
    std::vector<uint8_t> file = encode_bmp(pixels, 3, 2);
    Bitmap* bitmap = load_bitmap_memory(file.data(), file.size());
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->width, 3);
    EXPECT_EQ(bitmap->height, 2);
    EXPECT_EQ(std::vector<uint32_t>(bitmap->pixels, bitmap->pixels + 6), std::vector<uint32_t>(pixels, pixels + 6));
    free_bitmap(bitmap);
}

TEST(BitmapFile, ThirtyTwoBitTopDown)
{
    // 2 x 2, 32 bits, negative height: rows stored from the top.
    std::vector<uint8_t> file(54 + 16, 0);
    file[0] = 'B';
    file[1] = 'M';
    put32(file, 2, static_cast<uint32_t>(file.size()));
    put32(file, 10, 54);
    put32(file, 14, 40);
    put32(file, 18, 2);
    // The cast stores -2 in two's complement, as 0xFFFFFFFE.
    put32(file, 22, static_cast<uint32_t>(-2));
    file[26] = 1;
    file[28] = 32;
    const uint32_t rows[4] = {0x00112233, 0x00445566, 0x00778899, 0x00AABBCC};
    for (int i = 0; i < 4; ++i)
        put32(file, 54 + 4 * i, rows[i]);
    Bitmap* bitmap = load_bitmap_memory(file.data(), file.size());
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->pixels[0], 0x112233u);
    EXPECT_EQ(bitmap->pixels[3], 0xAABBCCu);
    free_bitmap(bitmap);
}

TEST(BitmapFile, BadFilesGiveNoBitmap)
{
    const uint32_t pixels[4] = {1, 2, 3, 4};
    std::vector<uint8_t> good = encode_bmp(pixels, 2, 2);
    std::vector<std::vector<uint8_t>> bad;
    bad.push_back({});
    bad.push_back({'B', 'M'});
    std::vector<uint8_t> not_bm = good;
    not_bm[0] = 'X';
    bad.push_back(not_bm);
    std::vector<uint8_t> huge = good;
    put32(huge, 18, 100000); // a width far past what the game uses
    bad.push_back(huge);
    std::vector<uint8_t> zero = good;
    put32(zero, 22, 0);
    bad.push_back(zero);
    // Cut lengths go 1, 8, 15 and so on, ending the file at many points in the headers and the
    // pixel data.
    for (size_t cut = 1; cut < good.size(); cut += 7)
        bad.push_back(std::vector<uint8_t>(good.begin(), good.begin() + cut));
    for (const auto& file : bad)
        EXPECT_EQ(load_bitmap_memory(file.data(), file.size()), nullptr) << file.size();
    EXPECT_EQ(load_bitmap_file("no/such/file.bmp"), nullptr);
    free_bitmap(nullptr);
}

} // namespace
