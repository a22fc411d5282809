/*
 * Loads the client's pictures and icons into the one global hud_images and frees them again. Each
 * PNG picture is loaded by its own call with a fixed size, while the BMP icons are listed in a
 * table that loading and freeing both walk. A file that fails is reported and loading goes on with
 * the next. Loading overwrites the holders without freeing them, so free_images must come before a
 * second load.
 */
#include "client/game/hud_images.h"

#include <cstdio>
#include <cstdlib>

#include "client/presentation/picture_loading.h"
#include "shared/problem_report.h"
#include "shared/weapons.h"

HudImages hud_images;

namespace {

// A picture that does not load is left out of the drawing; the file is
// named, so the person knows which one.
void load_picture(uint32_t** holder, const char* path, int width, int height)
{
    *holder = nullptr;
    FILE* file = fopen(path, "rb");
    if (file)
        load_png_file(file, holder, width, height);
    // The holder was set to null first, so this one test catches a file that did not open as well
    // as one that gave no pixels.
    if (!*holder)
        report_unloaded_file(path, "picture");
}

struct IconFile {
    // A pointer to a member: it names a field of HudImages without an object, and
    // hud_images.*holder reaches the field itself.
    Bitmap* HudImages::*holder;
    const char* path;
};

// An icon added here is both loaded and freed; a field without a row would stay null.
const IconFile ICONS[] = {
    {&HudImages::indicator_bitmap, "png/indicator.bmp"}, {&HudImages::player_bitmap, "png/player.bmp"},
    {&HudImages::tracer_bitmap, "png/tracer.bmp"},       {&HudImages::intel_bitmap, "png/intel.bmp"},
    {&HudImages::medical_bitmap, "png/medical.bmp"},     {&HudImages::command_bitmap, "png/command.bmp"},
    {&HudImages::health_bitmap, "png/health.bmp"},       {&HudImages::block_bitmap, "png/block.bmp"},
    {&HudImages::semi_bitmap, "png/semi.bmp"},           {&HudImages::smg_bitmap, "png/smg.bmp"},
    {&HudImages::shotgun_bitmap, "png/shotgun.bmp"},     {&HudImages::grenade_bitmap, "png/grenade.bmp"},
};

void free_picture(uint32_t** holder)
{
    // free accepts null, so a picture that never loaded needs no test, and clearing the holder
    // afterwards makes a second call harmless.
    free(*holder);
    *holder = nullptr;
}

} // namespace

void load_images()
{
    for (int i = 0; i < WEAPON_COUNT; i++)
        load_picture(&hud_images.scope_image[i], weapon_table[i].scope_picture, 800, 600);
    load_picture(&hud_images.splash_image, "png/splash.png", SPLASH_WIDTH, SPLASH_HEIGHT);
    load_picture(&hud_images.white_image, "png/white.png", WHITE_IMAGE_SIZE, WHITE_IMAGE_SIZE);
    load_picture(&hud_images.crosshair_image, "png/target.png", 16, 16);
    load_picture(&hud_images.number_image, "png/knumb.png", 24, 352);
    for (const IconFile& icon : ICONS) {
        hud_images.*icon.holder = load_bitmap_file(icon.path);
        if (!(hud_images.*icon.holder))
            report_unloaded_file(icon.path, "picture");
    }
}

void free_images()
{
    free_picture(&hud_images.crosshair_image);
    for (int i = 0; i < WEAPON_COUNT; i++)
        free_picture(&hud_images.scope_image[i]);
    free_picture(&hud_images.splash_image);
    free_picture(&hud_images.white_image);
    free_picture(&hud_images.number_image);
    // The icons go too, so nothing is left behind at exit.
    for (const IconFile& icon : ICONS) {
        free_bitmap(hud_images.*icon.holder);
        // Cleared so that nobody draws from a freed bitmap.
        hud_images.*icon.holder = nullptr;
    }
}
