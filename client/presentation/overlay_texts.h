#pragma once
#include <cstdint>

#include "engine/render/surface.h"

// Texts over the game and the menus, in the bitmap fonts.

constexpr int BANNER_TEXT_SIZE = 256;
// Shown for a moment after a team's win; nothing writes it, so it stays
// empty and the win is told in the chat log.
extern char banner_text[BANNER_TEXT_SIZE];

// The controls help with its top left near (x, y).
void draw_controls_help(int x, int y);
// One team's players in score order; a width of 0 leaves that column out.
void draw_score_column(int team, int x, int y, int id_width, int name_width, int kills_width);
// Both teams' scores in one line; in territory control the territories are
// counted anew into team_score first.
void draw_team_scores(int x, int y);
// A centred red message at half height on the surface.
void draw_center_text(const char* text, Surface* surface);
// The quit confirmation at a third of the height.
void draw_quit_prompt();
void draw_banner_text();
// "Respawning" and the seconds left (respawn_time in whole seconds of
// game_time) below it; beeps at 3, 2 and 1.
void draw_respawn_countdown(int64_t respawn_time);
