#include "client/game/keyboard_input.h"

#include "client/game/client_state.h"
#include "client/game/frame_loop.h"
#include "client/game/input_devices.h"
#include "client/game/key_bindings.h"
#include "client/game/key_ring.h"
#include "engine/platform/keyboard.h"
#include "engine/platform/window.h"

// Chat, the menus, the periodic reports and the local player's keys come with
// the in-game keyboard handling; until then the input step reads the devices
// and the quit key closes the client outside the game.

namespace {

int is_key_pressed(int key)
{
    return key >= 0 && key < 256 && key_state[key] && !prev_key_state[key];
}

} // namespace

void process_input()
{
    client_state.prev_mouse_buttons = client_state.mouse.buttons;
    read_keyboard();
    read_mouse();
    // The name prompt reads the ring itself; a key taken here would be lost
    // to the name.
    if (screen_state != SCREEN_NAME_ENTRY)
        fetch_key();
    if (is_key_pressed(key_bindings.keys[ACTION_QUIT_GAME]) && screen_state != SCREEN_GAME)
        request_quit();
}
