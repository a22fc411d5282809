// Every generated picture, icon, font and sound, read back through the
// loader the client uses.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "client/presentation/asset_files.h"
#include "client/presentation/fonts.h"
#include "client/presentation/picture_loading.h"
#include "engine/platform/bitmap_file.h"
#include "engine/platform/sound.h"

namespace {

// A KMR_BIN_DIR set in the environment at run time wins over the path of the same name compiled
// in. An empty file name gives the folder itself with a trailing slash, which the run-folder test
// passes to chdir.
std::string bin_path(const char* file)
{
    const char* dir = getenv("KMR_BIN_DIR");
    return std::string(dir ? dir : KMR_BIN_DIR) + "/" + file;
}

// A file that can't be opened gives an empty vector, the same as an empty file, so the tests
// assert a minimum size before they index into the header.
std::vector<uint8_t> read_file(const std::string& path)
{
    std::vector<uint8_t> bytes;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return bytes;
    // An int, so that EOF stays distinct from a data byte of 255.
    int c;
    while ((c = fgetc(f)) != EOF)
        bytes.push_back(static_cast<uint8_t>(c));
    fclose(f);
    return bytes;
}

bool is_grey(uint32_t p)
{
    uint32_t r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
    return r == g && g == b;
}

// Stays null when the file can't be opened, which the caller must check. The caller releases the
// result with free.
uint32_t* load_picture(const PictureFile& file)
{
    uint32_t* picture = nullptr;
    FILE* f = fopen(bin_path(file.path).c_str(), "rb");
    if (f)
        load_png_file(f, &picture, file.width, file.height);
    return picture;
}

TEST(GeneratedAssets, PicturesDecodeAtTheirSizes)
{
    for (const PictureFile& file : PICTURE_FILES) {
        uint32_t* picture = load_picture(file);
        ASSERT_NE(picture, nullptr) << file.path;
        const int n = file.width * file.height;
        if (strcmp(file.path, "png/white.png") == 0) {
            for (int i = 0; i < n; ++i)
                EXPECT_EQ(picture[i], 0xFFFFFFFFu);
        } else if (strcmp(file.path, "png/splash.png") == 0) {
            for (int i = 0; i < n; ++i)
                ASSERT_EQ(picture[i] >> 24, 255u);
        } else if (strcmp(file.path, "png/target.png") == 0) {
            // Alpha is the top byte and the index is row * 16 + column, so this is the corner and
            // the next two are row 8 and row 3, both in column 8.
            EXPECT_EQ(picture[0] >> 24, 0u);
            EXPECT_EQ(picture[8 * 16 + 8] >> 24, 0u); // open middle
            EXPECT_EQ(picture[3 * 16 + 8], 0xFFF0F0F0u);
        } else if (file.width == 800) { // a scope: black all round, clear inside the lens
            EXPECT_EQ(picture[0], 0xFF000000u) << file.path;
            EXPECT_EQ(picture[599 * 800 + 799], 0xFF000000u);
            // Row 360, column 475: 60 down and 75 right of the centre, about 96 pixels from it.
            EXPECT_EQ(picture[(300 + 60) * 800 + 400 + 75] >> 24, 0u) << file.path;
        }
        free(picture);
    }
}

TEST(GeneratedAssets, IconsKeepTheColourRules)
{
    for (const char* path : ICON_FILES) {
        Bitmap* icon = load_bitmap_file(bin_path(path).c_str());
        ASSERT_NE(icon, nullptr) << path;
        int black = 0, grey = 0, coloured = 0;
        for (int i = 0; i < icon->width * icon->height; ++i) {
            uint32_t p = icon->pixels[i];
            // Zero also passes is_grey, so it is kept out of the grey count. That way each pixel
            // falls into exactly one of the three counts.
            black += p == 0;
            grey += p != 0 && is_grey(p);
            coloured += !is_grey(p);
        }
        EXPECT_GT(black, 0) << path << " needs transparent pixels";
        std::string name = path;
        if (name == "png/tracer.bmp" || name == "png/indicator.bmp") {
            EXPECT_EQ(grey, 0) << path << " must not vanish under tint 0";
            EXPECT_GT(coloured, 0) << path;
        } else {
            EXPECT_EQ(coloured, 0) << path << " takes the tint, so it is grey only";
        }
        if (icon->width == 28) {
            EXPECT_EQ(icon->height, 32) << path;
        }
        EXPECT_LE(icon->width, name == "png/indicator.bmp" ? 160 : 28) << path;
        free_bitmap(icon);
    }
}

TEST(GeneratedAssets, FontsLoadWithTheirMetrics)
{
    for (int i = 0; i < FONT_FILE_COUNT; ++i) {
        std::vector<uint8_t> bytes = read_file(bin_path(FONT_FILES[i]));
        // Must stay an ASSERT: the lines below read fixed offsets up to byte 9.
        ASSERT_GT(bytes.size(), 14u + FONT_METRICS_SIZE) << FONT_FILES[i];
        EXPECT_EQ(bytes[6] | bytes[7] << 8, 0x4444);
        EXPECT_EQ(bytes[8] | bytes[9] << 8, 0x4646);
        // Little-endian offset of the metrics block. The top byte is widened first, because
        // shifting an int by 24 could run into its sign bit. The block must end exactly at the end
        // of the file.
        uint32_t metrics = bytes[2] | bytes[3] << 8 | bytes[4] << 16 | uint32_t(bytes[5]) << 24;
        EXPECT_EQ(metrics + FONT_METRICS_SIZE, bytes.size()); // 224 widths between the two blocks
        Font font;
        init_font(&font_renderer, &font, bin_path(FONT_FILES[i]).c_str());
        EXPECT_NE(font.sheet, nullptr) << FONT_FILES[i];
        EXPECT_GT(font_height(&font), 0);
        EXPECT_EQ(font.cell_height, font_height(&font)) << FONT_FILES[i];
        EXPECT_GT(text_width(&font, "0123456789"), 0);
        // Two levels only: the glyph colour is the one entry that changes.
        for (int y = 0; y < font.sheet_height; ++y)
            for (int x = 0; x < font.sheet_width; ++x)
                ASSERT_LE(font.sheet[size_t(y) * font.sheet_width + x], 1) << FONT_FILES[i];
        release_font(&font);
    }
}

TEST(GeneratedAssets, LoadFontsFromTheRunFolder)
{
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(bin_path("").c_str()), 0);
    load_fonts();
    // Go back before checking any font, since a failed ASSERT leaves the test at once and would
    // strand later tests in the run folder.
    ASSERT_EQ(chdir(previous), 0);
    for (int i = 0; i < FONT_FILE_COUNT; ++i) {
        ASSERT_NE(fonts[i], nullptr);
        EXPECT_NE(fonts[i]->sheet, nullptr) << i;
        EXPECT_EQ(fonts[i]->renderer, &font_renderer);
    }
    for (int i = FONT_FILE_COUNT; i < FONT_SLOTS; ++i)
        EXPECT_EQ(fonts[i], nullptr);
    EXPECT_NEAR(font_height(fonts[FONT_FIXEDSYS_36]), 44, 2); // the HUD's icons sit 44 up
    // Freeing must also null each slot, not just release the memory behind it.
    free_fonts();
    for (Font* font : fonts)
        EXPECT_EQ(font, nullptr);
}

TEST(GeneratedAssets, SoundsAreMonoPcmAndLoad)
{
    ASSERT_EQ(init_sound(), 1);
    for (const char* path : SOUND_FILES) {
        std::vector<uint8_t> bytes = read_file(bin_path(path));
        // 44 bytes is the usual size of a plain PCM WAV header, and it covers the fixed offsets
        // read below: format tag at 20, channel count at 22, bits per sample at 34, all
        // little-endian.
        ASSERT_GE(bytes.size(), 44u) << path;
        EXPECT_EQ(memcmp(bytes.data(), "RIFF", 4), 0);
        EXPECT_EQ(memcmp(bytes.data() + 8, "WAVEfmt ", 8), 0);
        EXPECT_EQ(bytes[20] | bytes[21] << 8, 1) << path << ": PCM";
        EXPECT_EQ(bytes[22] | bytes[23] << 8, 1) << path << ": mono";
        EXPECT_EQ(bytes[34] | bytes[35] << 8, 16) << path;
        EXPECT_NE(load_sound(bin_path(path).c_str()), 0u) << path;
    }
    release_sound();
}

} // namespace
