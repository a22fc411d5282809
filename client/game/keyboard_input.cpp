/*
 * Runs the client's input for one frame. The devices are read first, then the input passes through
 * chat, reports, menus, settings and player control in that order. A chat or menu stage that takes
 * the input ends the step, so later stages do not act on the same key. Player control is reached
 * only while the local player is alive and on a team.
 */
#include "client/game/keyboard_input.h"

#include "client/game/chat_entry.h"
#include "client/game/client_state.h"
#include "client/game/frame_loop.h"
#include "client/game/input_devices.h"
#include "client/game/key_bindings.h"
#include "client/game/key_checks.h"
#include "client/game/key_ring.h"
#include "client/game/menu_keys.h"
#include "client/game/movement_input.h"
#include "client/game/periodic_reports.h"
#include "client/game/settings_keys.h"
#include "client/game/tool_selection.h"
#include "client/presentation/map_image.h"
#include "engine/platform/keyboard.h"
#include "shared/player.h"

namespace {

int is_local_alive()
{
    // The slot is checked before it indexes the table, as it can be negative.
    const int32_t local = client_state.local_player;
    return local >= 0 && local < MAX_PLAYERS && players[local].alive && players[local].team != TEAM_NONE;
}

void toggle_big_map()
{
    if (client_state.big_map_open) {
        client_state.big_map_open = 0;
    } else {
        // The picture is rebuilt from the map as it is now.
        build_map_image();
        client_state.big_map_open = 1;
    }
}

} // namespace

void process_input()
{
    // Saved before read_mouse overwrites the buttons; otherwise no change between frames could be
    // seen.
    client_state.prev_mouse_buttons = client_state.mouse.buttons;
    read_keyboard();
    read_mouse();
    handle_input_step();
}

void handle_input_step()
{
    // The name prompt reads the ring itself; a key taken here would be lost
    // to the name.
    const int k = screen_state != SCREEN_NAME_ENTRY ? (int)(fetch_key() & 0xFF) : 0;
    if (edit_chat_line(k))
        return;
    if (!client_state.not_joined) {
        if (!client_state.quit_prompt_open && client_state.local_player >= 0 && open_chat_line(k))
            return;
        send_periodic_reports();
    }
    if (handle_menu_keys())
        return;
    handle_settings_keys();
    if (!is_local_alive())
        return;
    read_player_input();
    // Taking the key clears it, so holding it down does not flip the map every frame.
    if (take_action_key(ACTION_VIEW_MAP))
        toggle_big_map();
    handle_tool_keys();
}
