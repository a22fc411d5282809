#pragma once
#include <cstdint>

#include "engine/platform/bitmap_file.h"
#include "shared/game_numbers.h"

// The client's pictures (0xAARRGGBB pixel blocks decoded from PNG files) and
// icons (BMP files), loaded once at start-up. A missing or undecodable file
// leaves its holder null, and its users draw nothing for it.
struct HudImages {
    uint32_t* scope_image[WEAPON_COUNT]; // 800 x 600, by weapon_table row
    uint32_t* splash_image;              // 800 x 600
    uint32_t* white_image;               // 4 x 4
    uint32_t* crosshair_image;           // 16 x 16
    uint32_t* number_image;              // 24 x 352, png/knumb.png
    Bitmap* indicator_bitmap;
    Bitmap* player_bitmap;
    Bitmap* tracer_bitmap;
    Bitmap* intel_bitmap;
    Bitmap* medical_bitmap;
    Bitmap* command_bitmap;
    Bitmap* health_bitmap;
    Bitmap* block_bitmap;
    Bitmap* semi_bitmap;
    Bitmap* smg_bitmap;
    Bitmap* shotgun_bitmap;
    Bitmap* grenade_bitmap;
};

extern HudImages hud_images;

constexpr int SPLASH_WIDTH = 800, SPLASH_HEIGHT = 600;
constexpr int WHITE_IMAGE_SIZE = 4;

void load_images();
void free_images();
