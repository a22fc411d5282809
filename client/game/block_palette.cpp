/*
 * Fills the colour table from eight base hues, paints the palette picture and two cursor frames
 * from it, and steps an index through the grid. An index is row * 8 + column, a layout the table,
 * the picture and the moves share. build_palette has to run before the tables are read, since they
 * are zero until then. The selected colour is kept in client_state, not here.
 */
#include "client/game/block_palette.h"

#include "client/game/client_state.h"
#include "engine/platform/sound.h"
#include "shared/clock.h"

BlockPalette block_palette;

namespace {

// Hue base values as (red, green, blue).
constexpr float HUES[8][3] = {
    {127.5f, 127.5f, 127.5f}, {255, 0, 0}, {255, 127.5f, 0}, {255, 255, 0},
    {0, 255, 0},              {0, 255, 255}, {0, 0, 255},    {255, 0, 255},
};

// Shades 0..3 darken towards black, 4..7 lighten towards white.
int shade_channel(float c, int k)
{
    // The odd eighths keep each shade off the ends of its range: a channel of 255 darkens to 31,
    // 95, 159 and 223, and a channel of 0 lightens to 31, 95, 159 and 223.
    if (k < 4)
        return (int)(c * (float)(2 * k + 1) / 8.0f);
    return (int)(c + (255.0f - c) * (float)(2 * (k - 4) + 1) / 8.0f);
}

} // namespace

void build_palette()
{
    for (int row = 0; row < 8; row++) {
        for (int k = 0; k < 8; k++) {
            const int r = shade_channel(HUES[row][0], k);
            const int g = shade_channel(HUES[row][1], k);
            const int b = shade_channel(HUES[row][2], k);
            block_palette.colors[row * 8 + k] = (uint32_t)(r << 16 | g << 8 | b);
        }
    }
    for (int y = 0; y < PALETTE_PICTURE_SIZE; y++) {
        for (int x = 0; x < PALETTE_PICTURE_SIZE; x++) {
            // Each colour fills 6x6 pixels of its 8x8 tile, leaving a transparent ring one pixel
            // wide. Pixel (9, 1) shows colour 1, while (8, 1) is gap.
            const bool inner = x % 8 >= 1 && x % 8 <= 6 && y % 8 >= 1 && y % 8 <= 6;
            block_palette.picture[y * PALETTE_PICTURE_SIZE + x] =
                inner ? 0xFF000000u | block_palette.colors[(y / 8) * 8 + x / 8] : 0u;
        }
    }
    for (int y = 0; y < PALETTE_CURSOR_SIZE; y++) {
        for (int x = 0; x < PALETTE_CURSOR_SIZE; x++) {
            // The cursor's one-pixel border has the size of a tile's ring, so laid over a tile it
            // covers no colour.
            const bool border = x == 0 || y == 0 || x == PALETTE_CURSOR_SIZE - 1 || y == PALETTE_CURSOR_SIZE - 1;
            block_palette.cursor_frames[0][y * PALETTE_CURSOR_SIZE + x] = border ? 0xFF000000u : 0u;
            block_palette.cursor_frames[1][y * PALETTE_CURSOR_SIZE + x] = border ? 0xFFFFFFFFu : 0u;
        }
    }
}

void set_block_color(uint32_t color)
{
    client_state.block_color = color;
    client_state.tool_switch_end = game_time + 0.2;
    play_sound("wav/switch.wav", -300);
}

int32_t move_palette_index(int32_t index, PaletteMove move)
{
    if (index < 0 || index >= PALETTE_COLORS)
        return DEFAULT_PALETTE_INDEX;
    const int32_t row = index & ~7, column = index & 7;
    // Masks, not %: a step below 0 must wrap, not go negative.
    switch (move) {
    // Adding 56 is going back 8 modulo 64: index 3 moves up to 59.
    case PALETTE_UP: return (index + 56) & 63;
    case PALETTE_DOWN: return (index + 8) & 63;
    // Only the column wraps, so 16 moves left to 23 and stays in its row.
    case PALETTE_LEFT: return row | ((column + 7) & 7);
    case PALETTE_RIGHT: return row | ((column + 1) & 7);
    }
    return index;
}
