#pragma once
#include "engine/render/surface.h"

// Texts over the game and the menus.

// The controls help with its top left near (x, y).
void draw_controls_help(int x, int y);
// One team's players in score order; a width of 0 leaves that column out.
void draw_score_column(int team, int x, int y, int id_width, int name_width, int kills_width);
// Both teams' scores in one line.
void draw_team_scores(int x, int y);
// A centred red message at half height on the surface.
void draw_center_text(const char* text, Surface* surface);
