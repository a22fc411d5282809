#pragma once
// A capture-the-flag game in progress, built straight into the client's
// records, for the screenshots and the game frame benchmark: a generated
// map, the local player on a high point looking over it, 31 other players
// in view (walking, crouching, holding every tool, one dead, one carrying
// the enemy intel), 128 world objects and 128 particles.
#include <cstdint>

// Language, fonts, pictures, palette and key bindings from the working
// folder, which must be the run folder (build/bin). Call once.
void load_scene_assets();
void free_scene_assets();

// Generates the map of seed, loads the team-coloured models and fills every
// record of the game for a screen of width x height. The clock is set to a
// fixed time, so the same seed gives the same picture.
void build_game_scene(uint32_t seed, int32_t width, int32_t height);

// Moves the scene on by seconds: the clock, the walking players' legs and
// the particles' age (nothing leaves the scene).
void advance_game_scene(double seconds);

// Turns the local player's view by yaw radians from where the scene
// looks (the others stay in view for small turns).
void turn_scene_view(float yaw);

// Puts the local player's block outline on the cell in front of the ground
// a few units ahead, with the block tool and its palette.
void select_scene_block_tool();
