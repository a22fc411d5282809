#include "client/presentation/hud_counters.h"

#include "client/game/client_config.h"
#include "client/game/hud_images.h"
#include "engine/render/draw_2d.h"

// The ammunition, health and damage counters come with the HUD; the bar is
// here already for the loading screen.

void draw_progress_bar(float fraction, uint32_t fill_color, uint32_t background_color)
{
    const uint32_t* white = hud_images.white_image;
    if (!white)
        return;
    const int width = client_config.screen_width, height = client_config.screen_height;
    int bar = (int)(width * 0.55f);
    int x0 = (width - bar) / 2;
    int y0 = (int)(height * 0.75f);
    const int pitch = WHITE_IMAGE_SIZE * 4;
    draw_image(white, pitch, WHITE_IMAGE_SIZE, WHITE_IMAGE_SIZE, 0, 0, x0 << 16, y0 << 16,
               (int32_t)(bar * 0.25 * 65536), 0x50000, background_color);
    draw_image(white, pitch, WHITE_IMAGE_SIZE, WHITE_IMAGE_SIZE, 0, 0, x0 << 16, y0 << 16,
               (int32_t)(bar * fraction * 0.25 * 65536), 0x50000, fill_color);
}
