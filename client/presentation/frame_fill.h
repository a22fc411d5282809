#pragma once
#include <cstdint>

// Fills the whole frame with one colour (0x00RRGGBB), locked or not; nothing
// without a frame.
void fill_frame(uint32_t color);
