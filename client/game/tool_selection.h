#pragma once
#include <cstdint>

// Tool selection, reload and block colours in the input step, while the
// local player is alive: the first of these that applies acts, then the
// step ends. An empty tool forces a step down the wheel; the wheel skips
// empty tools; the number keys 1-4 choose a tool that is not empty;
// last_weapon swaps back to the tool before; reload starts a reload; with
// the block tool the colour keys move the palette cursor and the right
// button picks a colour from the map.
void handle_tool_keys();

// 1 when the local player has nothing to use the tool with: no blocks, no
// rounds in the clip or the reserve, no grenades. The spade never is.
int is_tool_empty(int32_t tool);

// The next tool down the wheel (direction < 0: spade, grenade, gun, block)
// or up it, skipping empty tools on the way.
int32_t step_tool(int32_t tool, int direction);

// A tool switch: no tool use for 0.5 s, held dig, pin and scope dropped, the
// switch sound; a held use is let go (and the server told).
void switch_tool();
