/*
 * Encodes small pictures to PNG in memory, passes them to load_png_file through temporary files
 * and checks the pixels that come back. Input that cannot give a picture must leave the caller's
 * pointer null.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "client/presentation/picture_loading.h"
#include "tools/assetgen/writers/file_writers.h"

namespace {

FILE* file_holding(const std::vector<uint8_t>& bytes)
{
    FILE* f = tmpfile();
    if (f && !bytes.empty())
        fwrite(bytes.data(), 1, bytes.size(), f);
    // Writing leaves the position at the end, so without this the loader would read nothing.
    if (f)
        rewind(f);
    return f;
}

TEST(LoadPngFile, PictureOfTheAskedSize)
{
    std::vector<uint32_t> source(24 * 10);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = 0xFF000000u | uint32_t(i * 977);
    FILE* f = file_holding(encode_png(source.data(), 24, 10));
    ASSERT_NE(f, nullptr);
    uint32_t* picture = nullptr;
    load_png_file(f, &picture, 24, 10);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(std::vector<uint32_t>(picture, picture + source.size()), source);
    // The loaded picture belongs to the caller, who releases it with free.
    free(picture);
}

TEST(LoadPngFile, DamagedOrEmptyFileLeavesNoPicture)
{
    std::vector<uint32_t> source(16 * 16, 0xFFFFFFFF);
    std::vector<uint8_t> png = encode_png(source.data(), 16, 16);
    std::vector<std::vector<uint8_t>> bad = {{}, std::vector<uint8_t>(png.begin(), png.begin() + png.size() / 2)};
    std::vector<uint8_t> flipped = png;
    // The signature and the IHDR chunk end at byte 33, so byte 50 damages what follows an intact
    // header.
    flipped[50] ^= 0xFF;
    bad.push_back(flipped);
    for (const auto& bytes : bad) {
        uint32_t* picture = nullptr;
        load_png_file(file_holding(bytes), &picture, 16, 16);
        EXPECT_EQ(picture, nullptr) << bytes.size(); // and the sanitizer sees both buffers freed
    }
    uint32_t* picture = nullptr;
    load_png_file(file_holding(png), &picture, 0, 16);
    EXPECT_EQ(picture, nullptr);
    load_png_file(nullptr, &picture, 16, 16);
    EXPECT_EQ(picture, nullptr);
}

} // namespace
