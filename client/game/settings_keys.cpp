/*
 * Handles the settings keys in three groups, one after another: quit or save the map, volume down
 * or up, then releasing the mouse. Within a group the first key that applies wins, so a quit press
 * leaves the save key untaken, but one step can still both save and change the volume. Volume
 * changes and finished saves are reported in the chat log.
 */
#include "client/game/settings_keys.h"

#include <cstdio>

#include "client/game/client_config.h"
#include "client/game/client_state.h"
#include "client/game/frame_loop.h"
#include "client/game/input_devices.h"
#include "client/game/key_bindings.h"
#include "client/game/key_checks.h"
#include "client/presentation/message_log.h"
#include "engine/platform/keyboard.h"
#include "engine/platform/window.h"
#include "shared/language.h"
#include "shared/language_text_names.h"
#include "shared/map_setup.h"

const char SAVED_MAP_PATH[] = "vxl/lastsav.vxl";

namespace {

constexpr int32_t VOLUME_MAX = 10;

void change_volume(int32_t step)
{
    int32_t volume = client_config.volume + step;
    // At 10 a step up stays at 10, and the log line still appears, so the player sees that the end
    // is reached.
    volume = volume < 0 ? 0 : volume > VOLUME_MAX ? VOLUME_MAX : volume;
    // Not saved: the next start uses the settings file's volume again.
    client_config.volume = volume;
    apply_volume();
    push_system_line(get_language_string(TEXT_VOLUME, volume));
}

} // namespace

int save_map_file(const char* path)
{
    FILE* file = fopen(path, "wb");
    if (!file || !save_map_columns(file)) {
        fprintf(stderr, "save map: could not write %s\n", path);
        return 0;
    }
    push_system_line(get_language_string(TEXT_MAP_SAVED));
    return 1;
}

void handle_settings_keys()
{
    if (key_pressed(key_bindings.keys[ACTION_QUIT_GAME])) {
        if (screen_state == SCREEN_GAME)
            client_state.quit_prompt_open = 1;
        else
            request_quit();
    } else if (take_action_key(ACTION_SAVE_MAP)) {
        save_map_file(SAVED_MAP_PATH);
    }
    if (take_action_key(ACTION_VOLUME_DOWN))
        change_volume(-1);
    else if (take_action_key(ACTION_VOLUME_UP))
        change_volume(1);
    // The window test comes first, so outside windowed mode the key is not taken here.
    if (client_config.windowed_mode && take_action_key(ACTION_SHOW_MOUSE))
        set_input_active(0);
}
