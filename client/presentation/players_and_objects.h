#pragma once

// The moving things of the world in the 3-D view, drawn with the world
// camera right after the map.

// Every other player within 128 units horizontally: his visibility flags
// (in_range, on_screen, near_center) for the next frame, and his body when
// on screen. Free slots, players without a team and the local player keep
// their flags.
void draw_other_players();

// The world objects within 128 units (last first; carried ones are drawn by
// their carrier), lit by the ground under them, then every particle.
// Leaves sprite_tint at 0x7F7F7F.
void draw_objects();
