// Opens the game window, draws a test frame of every picture, icon and font
// with the engine's 2-D drawing, and writes what the window shows as a PNG:
//   framecheck <run folder> <picture.png>
// Run it under Xvfb to see the frame as a player's screen would.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "client/presentation/asset_files.h"
#include "client/presentation/bitmap_blit.h"
#include "client/presentation/fonts.h"
#include "client/presentation/picture_loading.h"
#include "engine/platform/bitmap_file.h"
#include "engine/platform/frame_buffer.h"
#include "engine/platform/window.h"
#include "engine/render/draw_2d.h"
#include "engine/render/text_6x8.h"
#include "tools/assetgen/writers/file_writers.h"

namespace {

constexpr int WIDTH = 1024, HEIGHT = 768;
// 1.0 in 16.16 fixed point: ONE / 4 draws at quarter size, 2 * ONE at double size.
constexpr int32_t ONE = 0x10000;

// Slots run parallel to PICTURE_FILES and ICON_FILES and start out null, so the drawing code must
// check each one. main releases them, images with free and icons with free_bitmap.
struct Pictures {
    uint32_t* image[sizeof PICTURE_FILES / sizeof PICTURE_FILES[0]] = {};
    Bitmap* icon[sizeof ICON_FILES / sizeof ICON_FILES[0]] = {};
};

// Looks a picture up by its path in PICTURE_FILES. An unknown path leaves w and h untouched and
// returns null; a known one sets both, yet can still return null if nothing was loaded. The pixels
// stay owned by the Pictures slot.
uint32_t* picture(const Pictures& p, const char* path, int* w, int* h)
{
    for (size_t i = 0; i < sizeof PICTURE_FILES / sizeof PICTURE_FILES[0]; ++i)
        if (strcmp(PICTURE_FILES[i].path, path) == 0) {
            *w = PICTURE_FILES[i].width;
            *h = PICTURE_FILES[i].height;
            return p.image[i];
        }
    return nullptr;
}

// A picture with its top left corner at (x, y), scaled by zoom (16.16).
void draw_at(const Pictures& p, const char* path, int x, int y, int32_t zoom, uint32_t tint)
{
    int w = 0, h = 0;
    uint32_t* pixels = picture(p, path, &w, &h);
    // The row pitch is in bytes, four per pixel, and the position is shifted into 16.16. A missing
    // picture is skipped, leaving a gap in the frame.
    if (pixels)
        draw_image(pixels, w * 4, w, h, 0, 0, x << 16, y << 16, zoom, zoom, tint);
}

void draw_pictures(const Pictures& p)
{
    int w = 0, h = 0;
    uint32_t* white = picture(p, "png/white.png", &w, &h);
    if (white) {
        // Stretches the 4x4 white picture into a plain rectangle, with the tint giving its colour.
        // The zoom is size / 4: 1024 * ONE / 4 is 256.0, and 4 pixels times 256 fill the width. It
        // must be drawn first, as everything else goes on top.
        draw_image(white, 16, 4, 4, 0, 0, 0, 0, WIDTH * ONE / 4, HEIGHT * ONE / 4, 0xFF18222E); // background
        // A bar 600 pixels wide and 4 * 5 = 20 high; the next call covers its left 390 pixels, so
        // the two must keep this order.
        draw_image(white, 16, 4, 4, 0, 0, 16 << 16, 236 << 16, 600 * ONE / 4, 0x50000, 0xFF454545);
        draw_image(white, 16, 4, 4, 0, 0, 16 << 16, 236 << 16, 390 * ONE / 4, 0x50000, 0xFFFFFF33);
    }
    // Multiplying before dividing keeps the fraction: ONE * 35 / 100 is 22937, about 0.35, while
    // 35 / 100 alone would be 0.
    draw_at(p, "png/splash.png", 16, 16, ONE * 35 / 100, 0xFFFFFFFF);
    draw_at(p, "png/semi.png", 312, 16, ONE / 4, 0xFFFFFFFF);
    draw_at(p, "png/smg.png", 528, 16, ONE / 4, 0xFFFFFFFF);
    draw_at(p, "png/shotgun.png", 744, 16, ONE / 4, 0xFFFFFFFF);
    draw_at(p, "png/knumb.png", 984, 180, ONE, 0xFFFFFFFF);
    draw_at(p, "png/target.png", 640, 220, 2 * ONE, 0xFFFFFFFF);
    draw_at(p, "png/target.png", 700, 228, ONE, 0xFFFFFFFF);
    // The second pass lies one pixel further out on every side: corners (760, 180) and (900, 300)
    // become (759, 179) and (901, 301).
    for (int k = 0; k < 2; ++k) { // a minimap-style frame two pixels thick
        draw_line_2d(760 - k, 180 - k, 760 - k, 300 + k, 0xFFFFFF);
        draw_line_2d(760 - k, 180 - k, 900 + k, 180 - k, 0xFFFFFF);
        draw_line_2d(760 - k, 300 + k, 900 + k, 300 + k, 0xFFFFFF);
        draw_line_2d(900 + k, 180 - k, 900 + k, 300 + k, 0xFFFFFF);
    }
    draw_line_2d(760, 300, 900, 180, 0xFF4040);
    draw_text_6x8(16, 264, 0xFFFFFF, "draw_text_6x8: The quick brown fox jumps over the lazy dog 0123456789 !?#%&*()[]");
    draw_text_6x8(16, 274, 0xFF0000, "PING: 37ms   [kill feed red]   ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz");
}

void draw_icons(const Pictures& p, Surface* surface)
{
    // Indexed like ICON_FILES, so an icon added there needs a tint here as well.
    const uint32_t tints[] = {0xFFFFFF, 0x00FFFF, 0, 0x3050FF, 0xFF3030, 0x30D030,
                              0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFF0000, 0xFFFFFF, 0xFFFFFF};
    int x = 16;
    for (size_t i = 0; i < sizeof ICON_FILES / sizeof ICON_FILES[0]; ++i) {
        const Bitmap* icon = p.icon[i];
        if (!icon)
            continue;
        // Only the first three icons get an angle; the rest are drawn with 0.
        float angle = i == 0 ? 0.6f : i == 1 || i == 2 ? 0.8f : 0.0f;
        blit_bitmap(icon, surface, x + icon->width / 2, 372, 1, angle, tints[i]);
        // Narrow icons still take a 40-pixel slot, plus a gap of 12: a 24-pixel icon moves x by
        // 52, a 64-pixel one by 76. An icon that is not loaded takes no space.
        x += (icon->width > 40 ? icon->width : 40) + 12;
    }
}

void draw_fonts(Surface* surface)
{
    // Must stay in the index order of the fonts table, since the loop below labels fonts[i] with
    // names[i].
    static const char* const names[FONT_FILE_COUNT] = {"Anonymous Pro 26", "Arcade 12", "Arcade 18", "Bookman",
                                                       "FixedSys 12", "FixedSys 18", "FixedSys 36"};
    int y = 460;
    for (int i = 0; i < FONT_FILE_COUNT; ++i) {
        Font* font = fonts[i];
        if (!font)
            continue;
        // The last four characters are single bytes above 127, which show whether a font has
        // glyphs beyond ASCII.
        std::string text = std::string(names[i]) + ": The quick brown fox 0123456789 \xE9\xFC\xDF\x80";
        draw_text_shadowed(font, surface, text.c_str(), 16, y, i == FONT_FIXEDSYS_36 ? 0xFFFF33 : 0xFFFFFF);
        // The step follows each font's own height, so tall fonts do not overlap the next line; a
        // missing font leaves no gap.
        y += font_height(font) + 2;
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: framecheck <run folder> <picture.png>\n");
        return 2;
    }
    std::string output = argv[2];
    // A relative output name is made absolute before the chdir below, otherwise the picture would
    // land inside the run folder.
    if (output[0] != '/') {
        char here[4096];
        if (getcwd(here, sizeof here))
            output = std::string(here) + "/" + output;
    }
    // The asset paths are relative to the run folder, so this must come before any loading.
    if (chdir(argv[1]) != 0) {
        fprintf(stderr, "framecheck: no folder %s\n", argv[1]);
        return 1;
    }
    Pictures p;
    for (size_t i = 0; i < sizeof PICTURE_FILES / sizeof PICTURE_FILES[0]; ++i) {
        // A picture that cannot be opened is not fatal: its slot stays null and the frame is drawn
        // without it.
        FILE* f = fopen(PICTURE_FILES[i].path, "rb");
        if (f)
            load_png_file(f, &p.image[i], PICTURE_FILES[i].width, PICTURE_FILES[i].height);
    }
    for (size_t i = 0; i < sizeof ICON_FILES / sizeof ICON_FILES[0]; ++i)
        p.icon[i] = load_bitmap_file(ICON_FILES[i]);
    // The window must exist before the drawing setup, and the || skips that setup when the window
    // fails.
    if (!create_main_window(WIDTH, HEIGHT, 1) || initdirectdraw(WIDTH, HEIGHT, 1) != 1) {
        fprintf(stderr, "framecheck: no window to draw in\n");
        return 1;
    }
    dispatch_messages();
    load_fonts();

    uint32_t* pixels = nullptr;
    int pitch = 0;
    // Pictures, lines and the small text are written straight into the locked pixels. Icons and
    // fonts draw through frame_surface instead, and only after the unlock.
    if (lock_frame_buffer(&pixels, &pitch)) {
        set_draw_target(pixels, pitch, WIDTH, HEIGHT);
        draw_pictures(p);
        unlock_frame_buffer();
    }
    draw_icons(p, frame_surface);
    draw_fonts(frame_surface);
    present_frame();
    dispatch_messages();

    std::vector<uint32_t> shown;
    int w = 0, h = 0;
    // Starts as a failure; only a completely written picture sets it to 0.
    int status = 1;
    if (read_back_frame(&shown, &w, &h)) {
        // encode_png stores the top byte as alpha, so it is forced to opaque: 0x00123456 becomes
        // 0xFF123456.
        for (uint32_t& px : shown)
            px |= 0xFF000000;
        std::vector<uint8_t> png = encode_png(shown.data(), w, h);
        FILE* f = fopen(output.c_str(), "wb");
        // A short write counts as a failure, and the file is closed below in either case.
        if (f && fwrite(png.data(), 1, png.size(), f) == png.size()) {
            printf("framecheck: wrote %s (%dx%d)\n", output.c_str(), w, h);
            status = 0;
        }
        if (f)
            fclose(f);
    }
    if (status)
        fprintf(stderr, "framecheck: cannot read back the window\n");
    present_frame();
    // Fonts, pictures and icons go first, then the drawing setup, and last the window it was made
    // for.
    free_fonts();
    // free accepts null, so slots that were never filled need no check.
    for (uint32_t* image : p.image)
        free(image);
    for (Bitmap* icon : p.icon)
        free_bitmap(icon);
    release_directdraw();
    destroy_main_window();
    return status;
}
