#pragma once
#include <cstdint>

// The menu screens: the splash picture behind name entry and loading, the
// team and weapon menus and the scoreboard they show. Positions follow the
// screen size.

// The splash picture at 0.7 of its size, centred a little above the middle.
void draw_splash();
// A picture (800 x 600) small at the top, into the frame bound last.
void draw_logo(const uint32_t* picture);
void draw_team_select();
void draw_weapon_select();
// Logo (when given), team scores, both team columns and the map notice.
void draw_scoreboard(const uint32_t* logo);
// The scoreboard with the splash picture, then the controls help.
void draw_splash_help();
