#pragma once

#include "engine/map/sprite.h"

// First-person drawing in view space (the camera's own frame: x right,
// y down, z ahead, half the screen width as focal length).

// The one sprite of every first-person model: the game mode's HUD model,
// the tool strip and the held tool. Each drawing rewrites what it uses.
extern Sprite view_sprite;

// The gun's scope picture while scoped (larger for a moment after a shot),
// else the crosshair; then the name of a teammate under the crosshair.
void draw_scope_and_crosshair();

// The four tools side by side, turning, the selected one nearer; only those
// the player has something left for (the spade always).
void draw_tool_strip();

// The held tool in front of the camera, with sway, bob and the tool's own
// animation. No gun while scoped. Leaves sprite_tint at 0x7F7F7F.
void draw_view_model();
