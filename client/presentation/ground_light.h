#pragma once
#include <cstdint>

// Map lookups made for drawing. Positions come from the network and from
// falling objects, so every lookup masks or clamps its cell first and falls
// back to the neutral tint when the map has nothing to say.

constexpr uint32_t NEUTRAL_TINT = 0x7F7F7F;

// v truncated toward zero, held within +-2^30 (0 for NaN), so a huge or
// broken coordinate never makes the conversion undefined.
int32_t truncate_to_int(float v);
// v rounded to the nearest integer, held the same way.
int32_t round_to_int(float v);

// The shade of the first solid voxel at or below (x, y, z), column masked
// to the map, repeated into the three channels (shade x 0x010101). The
// neutral tint when z lies below the map (a player not yet spawned), the
// point is not finite, or the voxel found has no colour.
uint32_t get_ground_tint(float x, float y, float z);

// Each channel of colour (0x00RRGGBB) times shade / divisor, truncated and
// held at 255.
uint32_t scale_color_by_shade(uint32_t color, uint32_t shade, float divisor);
