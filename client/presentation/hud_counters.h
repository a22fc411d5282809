#pragma once
#include <cstdint>

// The HUD's counters and indicators of the game frame.

// Bottom right: what the selected tool has left (blocks, rounds or
// grenades) with the tool's icon; with the block tool also the palette.
void draw_ammo_hud();

// Bottom centre: the health, ending at the middle, with its icon.
void draw_health_hud();

// For half a second after a hit: the indicator at the centre, turned
// towards where the damage came from.
void draw_damage_indicator();

// A two-colour bar across the lower part of the screen: the background, then
// the fill for the fraction (0..1) from the same left edge. Colours are
// 0xAARRGGBB tints. Draws into the frame bound last.
void draw_progress_bar(float fraction, uint32_t fill_color, uint32_t background_color);
