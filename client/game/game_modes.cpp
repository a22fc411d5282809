#include "client/game/game_modes.h"

#include <cstring>

// The mode's state, objects, HUD models and map icons are filled in with
// the game modes on the client; until then the teams are kept and the mode
// operations do nothing.

TeamInfo teams[2];
MatchState match_state;
ModeObject mode_objects[MODE_OBJECT_SLOTS];
ModeHandlers mode_handlers;
char grid_label[3];

void set_team_info(const char* name, int team, uint32_t color)
{
    if (team < 0 || team > 1)
        return;
    strncpy(teams[team].name, name, TEAM_NAME_SIZE - 1);
    teams[team].name[TEAM_NAME_SIZE - 1] = 0;
    teams[team].color = color;
}

void select_mode_handlers(int mode)
{
    if (mode == MODE_CTF)
        mode_handlers = {read_ctf_state, draw_carried_intel, ctf_map_icon};
    else
        mode_handlers = {read_tc_state, draw_near_territory, tc_map_icon};
}

void read_ctf_state(const StateData*)
{
}

void read_tc_state(const StateData*)
{
}

void attach_mode_models()
{
}

void draw_carried_intel()
{
}

void draw_near_territory()
{
}

void ctf_map_icon(int, Bitmap** bitmap, uint32_t* tint)
{
    *bitmap = nullptr;
    *tint = 0;
}

void tc_map_icon(int, Bitmap** bitmap, uint32_t* tint)
{
    *bitmap = nullptr;
    *tint = 0;
}

void format_grid_label(const Sprite*)
{
}
