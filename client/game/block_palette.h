#pragma once
#include <cstdint>

// The 64 block colours, eight hues (rows) in eight shades (columns), and the
// pictures the HUD shows of them. Filled once, never changed.
constexpr int PALETTE_COLORS = 64;
constexpr int PALETTE_PICTURE_SIZE = 64; // pixels a side
constexpr int PALETTE_CURSOR_SIZE = 8;
constexpr int DEFAULT_PALETTE_INDEX = 3;

struct BlockPalette {
    uint32_t colors[PALETTE_COLORS];                                   // 0x00RRGGBB
    uint32_t picture[PALETTE_PICTURE_SIZE * PALETTE_PICTURE_SIZE];     // 0xAARRGGBB
    uint32_t cursor_frames[2][PALETTE_CURSOR_SIZE * PALETTE_CURSOR_SIZE]; // black, white
};

extern BlockPalette block_palette;

// Builds the 64 block colours and their pictures.
void build_palette();

// Selects a block colour: the tools wait 0.2 s and the switch sound plays.
void set_block_color(uint32_t color);

// The palette cursor's moves: up and down go to the previous or next hue
// row (wrapping from the first row to the last and back), left and right to
// the darker or lighter shade (wrapping within the row).
enum PaletteMove {
    PALETTE_UP,
    PALETTE_DOWN,
    PALETTE_LEFT,
    PALETTE_RIGHT,
};

// The cell a move leads to from index; from a colour picked from the map
// (index -1, or any index outside the palette) every move goes to the
// default cell.
int32_t move_palette_index(int32_t index, PaletteMove move);
