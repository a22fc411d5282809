/*
 * Checks the 64-colour block palette: the colours, the picture and cursor frames built from them,
 * the wrap-around of cursor moves, and the effect of choosing a colour. The tests read and write
 * the global palette, clock and client state directly.
 */
#include "client/game/block_palette.h"
#include "client/game/client_state.h"
#include "shared/clock.h"

#include <gtest/gtest.h>

namespace {

uint32_t rgb(int r, int g, int b)
{
    return (uint32_t)(r << 16 | g << 8 | b);
}

} // namespace

TEST(BlockPalette, ColoursPictureAndCursor)
{
    build_palette();
    const struct {
        int index;
        uint32_t color;
    } colors[] = {
        {0, rgb(15, 15, 15)},     {3, rgb(111, 111, 111)}, {7, rgb(239, 239, 239)},  {8, rgb(31, 0, 0)},
        {15, rgb(255, 223, 223)}, {16, rgb(31, 15, 0)},    {20, rgb(255, 143, 31)},  {23, rgb(255, 239, 223)},
        {63, rgb(255, 223, 255)},
    };
    for (const auto& c : colors)
        EXPECT_EQ(block_palette.colors[c.index], c.color) << c.index;
    // Each colour fills an 8 by 8 cell with a clear one-pixel edge. Pixel (9, 9) lies in column 1
    // of row 1, so it shows colour 8 + 1 = 9, while (8, 9) and (15, 9) are that cell's edges.
    const struct {
        int x, y;
        uint32_t pixel;
    } pixels[] = {
        {1, 9, 0xFF000000u | rgb(31, 0, 0)}, {8, 9, 0}, {15, 9, 0}, {9, 9, 0xFF000000u | rgb(95, 0, 0)},
        {6, 6, 0xFF000000u | rgb(15, 15, 15)}, {0, 0, 0}, {63, 63, 0}, {62, 62, 0xFF000000u | rgb(255, 223, 255)},
    };
    for (const auto& p : pixels)
        EXPECT_EQ(block_palette.picture[p.y * PALETTE_PICTURE_SIZE + p.x], p.pixel) << p.x << "," << p.y;
    for (int y = 0; y < PALETTE_CURSOR_SIZE; y++) {
        for (int x = 0; x < PALETTE_CURSOR_SIZE; x++) {
            const bool border = x == 0 || y == 0 || x == 7 || y == 7;
            EXPECT_EQ(block_palette.cursor_frames[0][y * 8 + x], border ? 0xFF000000u : 0u);
            EXPECT_EQ(block_palette.cursor_frames[1][y * 8 + x], border ? 0xFFFFFFFFu : 0u);
        }
    }
}

TEST(BlockPalette, CursorMovesWrap)
{
    // Left and right wrap inside a row of eight, up and down through all 64: 3 - 8 + 64 = 59. A
    // start outside 0..63 gives 3 whatever the move.
    const struct {
        int32_t from;
        PaletteMove move;
        int32_t to;
    } cases[] = {
        {7, PALETTE_RIGHT, 0}, {0, PALETTE_LEFT, 7},   {3, PALETTE_UP, 59},    {60, PALETTE_DOWN, 4},
        {15, PALETTE_RIGHT, 8}, {9, PALETTE_UP, 1},    {-1, PALETTE_DOWN, 3},  {64, PALETTE_UP, 3},
        {-5, PALETTE_LEFT, 3},  {36, PALETTE_LEFT, 35},
    };
    for (const auto& c : cases)
        EXPECT_EQ(move_palette_index(c.from, c.move), c.to) << c.from << " move " << c.move;
}

TEST(BlockPalette, ANewColourLocksTheToolsFor0_2s)
{
    // A fixed clock makes the expected end 40.0 + 0.2.
    game_time = 40.0;
    set_block_color(0x123456);
    EXPECT_EQ(client_state.block_color, 0x123456u);
    EXPECT_DOUBLE_EQ(client_state.tool_switch_end, 40.2);
}
