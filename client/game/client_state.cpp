/*
 * Holds the one client_state record: clear_client_state zeroes all of it, then gives some fields
 * their own start values, and a static initialiser calls it once at program start.
 */
#include "client/game/client_state.h"

#include <cstring>

#include "shared/game_numbers.h"
#include "shared/player.h"

ClientState client_state;

void clear_client_state()
{
    memset(&client_state, 0, sizeof client_state);
    // 0 is a valid player index, so -1 stands for none.
    client_state.local_player = -1;
    client_state.palette_index = 3;
    client_state.block_color = DEFAULT_BLOCK_COLOR;
    client_state.selected_tool = TOOL_WEAPON;
    client_state.previous_tool = TOOL_WEAPON;
    client_state.build_target.front[0] = -1;
}

// Before anything runs, the record is in its start state.
[[maybe_unused]] static const int client_state_cleared = (clear_client_state(), 1);
