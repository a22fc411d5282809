/*
 * Draws the local player's counters, damage indicator and progress bar over the finished world.
 * The ammo and health counters format their number into the shared message_text, draw it at once
 * through draw_counter and put an icon just right of it in the same colour. Positions derive from
 * the configured screen size on each call, so nothing is kept between frames. Image positions and
 * scales are 16.16 fixed point, where ONE is 1.0.
 */
#include "client/presentation/hud_counters.h"

#include <cstdio>

#include "client/game/block_palette.h"
#include "client/game/client_config.h"
#include "client/game/client_state.h"
#include "client/game/hud_images.h"
#include "client/presentation/bitmap_blit.h"
#include "client/presentation/drawn_state.h"
#include "client/presentation/fonts.h"
#include "client/presentation/message_log.h"
#include "engine/platform/frame_buffer.h"
#include "engine/render/draw_2d.h"
#include "shared/clock.h"
#include "shared/geometry.h"
#include "shared/player.h"

namespace {

constexpr uint32_t COUNTER_YELLOW = 0xFFFF00;
constexpr uint32_t COUNTER_WHITE = 0xFFFFFF;
constexpr uint32_t COUNTER_RED = 0xFF0000;
constexpr int32_t ONE = 0x10000;
// The icons stand this far above the bottom margin.
constexpr int ICON_RISE = 44;

// Truncated to whole pixels: a screen 1024 wide gives 51, and in margin_y a height of 768 gives
// 15.
int margin_x()
{
    return (int)(client_config.screen_width * 0.05f);
}

int margin_y()
{
    return (int)(client_config.screen_height * 0.02f);
}

// The palette in the bottom right corner, with the blinking cursor on the
// selected cell (none for a colour picked from the map).
void draw_palette()
{
    const int w = client_config.screen_width, h = client_config.screen_height;
    const int x0 = w - PALETTE_PICTURE_SIZE, y0 = h - PALETTE_PICTURE_SIZE;
    draw_image(block_palette.picture, PALETTE_PICTURE_SIZE * 4, PALETTE_PICTURE_SIZE, PALETTE_PICTURE_SIZE, 0, 0,
               x0 << 16, y0 << 16, ONE, ONE, 0xFFFFFFFF);
    const int32_t index = client_state.palette_index;
    // The picture is already drawn here; an index outside the palette only leaves out the cursor.
    if (index < 0 || index >= PALETTE_COLORS)
        return;
    // The cursor alternates over 512 ms: frame 1 while the low nine bits are 0 to 254, frame 0 for
    // the rest.
    const int frame = (client_state.game_time_ms & 511) >= 255 ? 0 : 1;
    // Eight cells to a row. The low three bits pick the column, and the remaining bits are already
    // the row times 8 pixels: index 19 is column 3, 16 pixels down.
    const int x = x0 + (index & 7) * PALETTE_CURSOR_SIZE, y = y0 + (index & ~7);
    draw_image(block_palette.cursor_frames[frame], PALETTE_CURSOR_SIZE * 4, PALETTE_CURSOR_SIZE, PALETTE_CURSOR_SIZE,
               0, 0, x << 16, y << 16, ONE, ONE, 0xFFFFFFFF);
}

// A counter in the large font, shadowed, its text ending at right_end, on
// the bottom line above the margin my.
void draw_counter(const char* text, int right_end, int my, uint32_t color)
{
    Font* font = get_font(FONT_FIXEDSYS_36);
    // Measuring the text first keeps its right end fixed as the number of digits changes: a text
    // 50 wide ending at 760 starts at 710.
    const int x = right_end - text_width(font, text);
    const int y = client_config.screen_height - font_height(font) - my;
    draw_text_shadowed(font, frame_surface, text, x, y, color);
}

const Bitmap* find_weapon_icon(int32_t weapon)
{
    switch (weapon) {
    case WEAPON_SMG:
        return hud_images.smg_bitmap;
    case WEAPON_SHOTGUN:
        return hud_images.shotgun_bitmap;
    // Any value other than the two above gets the semi icon, so the caller has an icon for every
    // weapon.
    default:
        return hud_images.semi_bitmap;
    }
}

} // namespace

void draw_ammo_hud()
{
    const Player* local = find_local_player();
    if (!local)
        return;
    const int w = client_config.screen_width, h = client_config.screen_height, mx = margin_x();
    int my = margin_y();
    uint32_t color = COUNTER_YELLOW;
    const Bitmap* icon = nullptr;
    // Follows the selection and not the player's record, so the counter changes at once, before
    // the tool-switch delay is over.
    switch (client_state.selected_tool) {
    case TOOL_BLOCK:
        draw_palette();
        // Lifts the counter and its icon to make room for the palette, by 61 pixels on a screen
        // 1024 wide.
        my += (int)(w * 0.06f);
        [[fallthrough]];
    case TOOL_SPADE:
        snprintf(message_text, sizeof message_text, "%d", local->blocks);
        icon = hud_images.block_bitmap;
        break;
    case TOOL_WEAPON:
        snprintf(message_text, sizeof message_text, "%d-%d", local->clip, local->reserve);
        if (local->clip == 0)
            color = COUNTER_RED;
        icon = find_weapon_icon(local->weapon);
        break;
    case TOOL_GRENADE:
        snprintf(message_text, sizeof message_text, "%d", local->grenades);
        icon = hud_images.grenade_bitmap;
        break;
    default:
        // A tool without a counter draws nothing, and message_text keeps its earlier content.
        return;
    }
    draw_counter(message_text, w - mx, my, color);
    blit_bitmap(icon, frame_surface, w - mx + 4, h - my - ICON_RISE, 0, 0.0f, color);
}

void draw_health_hud()
{
    const Player* local = find_local_player();
    if (!local)
        return;
    const int w = client_config.screen_width, h = client_config.screen_height, my = margin_y();
    // Red from 19 down; 20 is still white.
    const uint32_t color = local->health < 20 ? COUNTER_RED : COUNTER_WHITE;
    snprintf(message_text, sizeof message_text, "%d", local->health);
    draw_counter(message_text, w / 2, my, color);
    blit_bitmap(hud_images.health_bitmap, frame_surface, w / 2 + 4, h - my - ICON_RISE, 0, 0.0f, color);
}

void draw_damage_indicator()
{
    const Player* local = find_local_player();
    if (!local || client_state.damage_indicator_end < game_time)
        return;
    // The angle from the view direction to the damage source, on the ground plane only; a
    // difference in height does not turn it.
    const float angle = get_angle_between(local->forward[0], local->forward[1],
                                          client_state.damage_source[0] - local->position[0],
                                          client_state.damage_source[1] - local->position[1]);
    blit_bitmap(hud_images.indicator_bitmap, frame_surface, client_config.screen_width / 2,
                client_config.screen_height / 2, 1, angle, 0xFFFFFF);
}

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
    // On a screen 800 wide the bar is 440, so the horizontal scale is 110.0 and the vertical one
    // 5.0.
    draw_image(white, pitch, WHITE_IMAGE_SIZE, WHITE_IMAGE_SIZE, 0, 0, x0 << 16, y0 << 16,
               (int32_t)(bar * 0.25 * 65536), 0x50000, background_color);
    // A fraction outside 0..1 (or none at all) fills nothing or the whole bar.
    const float f = fraction > 0.0f ? (fraction < 1.0f ? fraction : 1.0f) : 0.0f;
    // The same origin and formula as the background, so a fraction of 1 covers it exactly and 0.5
    // gives a scale of 55.0.
    draw_image(white, pitch, WHITE_IMAGE_SIZE, WHITE_IMAGE_SIZE, 0, 0, x0 << 16, y0 << 16,
               (int32_t)(bar * f * 0.25 * 65536), 0x50000, fill_color);
}
