#pragma once
#include <cstdint>

#include "shared/action_names.h"

// One key per input action, in ACTION_NAMES order; the values are the
// keyboard's scan codes (extended keys with 0x80), as key_state indexes them.
enum ActionIndex {
    ACTION_MOVE_FORWARD, ACTION_MOVE_BACKWARD, ACTION_MOVE_LEFT, ACTION_MOVE_RIGHT,
    ACTION_CROUCH, ACTION_SNEAK, ACTION_JUMP, ACTION_VIEW_MAP, ACTION_RELOAD,
    ACTION_CUBE_COLOR_UP, ACTION_CUBE_COLOR_DOWN, ACTION_CUBE_COLOR_LEFT, ACTION_CUBE_COLOR_RIGHT,
    ACTION_QUIT_GAME, ACTION_SAVE_MAP, ACTION_VOLUME_UP, ACTION_VOLUME_DOWN, ACTION_SHOW_MOUSE,
    ACTION_VIEW_SCORE, ACTION_CHANGE_TEAM, ACTION_CHANGE_WEAPON,
    ACTION_WEAPON_1, ACTION_WEAPON_10 = ACTION_WEAPON_1 + 9,
    ACTION_TEAM_1, ACTION_TEAM_2, ACTION_LAST_WEAPON,
};
static_assert(ACTION_LAST_WEAPON + 1 == ACTION_COUNT);

struct KeyBindings {
    int32_t keys[ACTION_COUNT];
};

extern KeyBindings key_bindings;

// Fills key_bindings from "controls.ini" (section [controls]) or the
// defaults. A value outside 0..255 takes the default, since it indexes the
// key states; weapon_1..10 and team_1/2 are always the number keys.
void load_controls();

// "controls:" followed by the action's name, in a buffer that stays valid
// until the next call.
const char* controls_key(const char* action_name);
