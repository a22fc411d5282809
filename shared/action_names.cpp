/*
 * Publishes the constant name list through ACTION_NAMES, whose entries are null until
 * init_action_names has run.
 */
#include "shared/action_names.h"

const char* ACTION_NAMES[ACTION_COUNT];

// The position is the action's number: "jump" is 6, "last_weapon" 33. A missing name would leave a
// null at the end.
static const char* const action_name_list[ACTION_COUNT] = {
    "move_forward", "move_backward", "move_left", "move_right", "crouch", "sneak",
    "jump", "view_map", "reload", "cube_color_up", "cube_color_down", "cube_color_left",
    "cube_color_right", "quit_game", "save_map", "volume_up", "volume_down", "show_mouse",
    "view_score", "change_team", "change_weapon", "weapon_1", "weapon_2", "weapon_3",
    "weapon_4", "weapon_5", "weapon_6", "weapon_7", "weapon_8", "weapon_9",
    "weapon_10", "team_1", "team_2", "last_weapon",
};

void init_action_names()
{
    for (int i = 0; i < ACTION_COUNT; i++)
        ACTION_NAMES[i] = action_name_list[i];
}
