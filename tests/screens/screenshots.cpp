// Drives the client's own screen code to each screen a player sees, in a
// real window, and saves what the window shows as PNG pictures:
//   screenshots <run folder> <picture folder>
// Run it under Xvfb to see the screens as a player would; headless (the
// dummy video driver) it still draws every screen.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "client/game/client_config.h"
#include "client/game/client_state.h"
#include "client/game/frame_loop.h"
#include "client/game/game_modes.h"
#include "client/game/hud_images.h"
#include "client/game/key_bindings.h"
#include "client/game/name_entry.h"
#include "client/game/world_objects.h"
#include "client/presentation/game_frame.h"
#include "client/presentation/menu_screens.h"
#include "client/presentation/message_log.h"
#include "engine/platform/frame_buffer.h"
#include "engine/platform/keyboard.h"
#include "engine/platform/window.h"
#include "shared/clock.h"
#include "shared/language.h"
#include "shared/language_text_names.h"
#include "shared/player.h"
#include "tests/support/game_scene.h"
#include "tests/support/render_harness.h"

namespace {

// main puts the current directory in front of a relative path before it changes to the run folder,
// so pictures still land where the caller meant.
std::string picture_folder;
// Counts pictures that could not be read back or written. The run goes on after each, and main
// turns any count above 0 into exit code 1.
int failures = 0;

// What the window shows now, as picture name.png.
void save_screen(const char* name, int width)
{
    // The read-back below takes what the window shows, so the drawn frame has to be presented
    // first.
    present_frame();
    dispatch_messages();
    std::vector<uint32_t> shown;
    int w = 0, h = 0;
    MemoryFrame frame;
    if (!read_back_frame(&shown, &w, &h)) {
        fprintf(stderr, "screenshots: cannot read back the window for %s\n", name);
        failures++;
        return;
    }
    frame.width = w, frame.height = h, frame.pixels = shown;
    char file[64];
    // The 800 pass gives /game.png and the 1280 pass /game_1280.png, so the second pass does not
    // overwrite the first. The short format leaves the width argument unused, which printf allows.
    snprintf(file, sizeof file, width == 800 ? "/%s.png" : "/%s_%d.png", name, width);
    std::string path = picture_folder + file;
    if (save_frame_png(frame, path) != 0) {
        fprintf(stderr, "screenshots: cannot write %s\n", path.c_str());
        failures++;
        return;
    }
    printf("screenshots: %s (%dx%d)\n", path.c_str(), w, h);
}

// Sets the state before its handler runs, as the game would be in that screen. The table must be
// filled by install_screen_handlers first, and state is used as an index without a range check.
void run_screen(int state)
{
    screen_state = state;
    screen_handlers[state]();
}

// Each open flag is cleared once its picture is saved, so that one menu does not show up in the
// next picture.
void take_menus(int width)
{
    client_state.team_menu_open = 1;
    run_screen(SCREEN_TEAM_SELECT);
    save_screen("team_menu", width);
    client_state.team_menu_open = 0;
    client_state.weapon_menu_open = 1;
    run_screen(SCREEN_WEAPON_SELECT);
    save_screen("weapon_menu", width);
    client_state.weapon_menu_open = 0;
    // The scoreboard over the splash picture, with the controls help.
    begin_menu_frame();
    draw_splash_help();
    save_screen("scoreboard", width);
}

// The pictures share one scene, so each step undoes its flag, time or key before the next. The
// block tool is the exception: nothing here puts the earlier tool back.
void take_game(int width)
{
    render_game();
    save_screen("game", width);

    client_state.scoped = 1;
    players[0].next_use_time = game_time + 0.1; // just fired: the scope kicks
    render_game();
    save_screen("scope", width);
    client_state.scoped = 0;
    players[0].next_use_time = 0;

    select_scene_block_tool();
    render_game(); // the hand-over of the block tool
    // The first draw takes up the change of tool; this second one is the frame that is saved.
    render_game();
    save_screen("block_tool", width);

    client_state.big_map_open = 1;
    render_game();
    save_screen("full_map", width);
    client_state.big_map_open = 0;

    // Looked up in the bindings, so the key held down is the one the game itself checks for this
    // action.
    const int key = key_bindings.keys[ACTION_VIEW_SCORE];
    key_state[key] = KEY_IS_DOWN;
    render_game();
    save_screen("game_scoreboard", width);
    key_state[key] = 0;
}

void take_texts(int width)
{
    push_log_line(&chat_log, "Green 3: over here", LINE_TEAM_1);
    push_log_line(&chat_log, "Blue 4: cover me, I have their intel", LINE_TEAM_0);
    push_system_line(get_language_string(TEXT_NEW_MAP_NOTICE));
    push_log_line(&chat_log, "Local: hello everybody", LINE_CHAT);
    char line[MESSAGE_LINE_SIZE];
    // Going through "%s" keeps a percent sign in a player's name from being read as a format, and
    // text longer than the line is cut.
    snprintf(line, sizeof line, "%s", get_language_string(TEXT_KILL_LINE, players[1].name, players[2].name));
    push_kill_line(line, LINE_KILL_TEAM_1);
    snprintf(line, sizeof line, "%s", get_language_string(TEXT_KILL_LINE, players[4].name, players[5].name));
    push_kill_line(line, LINE_KILL_TEAM_0);
    snprintf(line, sizeof line, "%s", get_language_string(TEXT_KILL_LINE, players[0].name, players[3].name));
    push_kill_line(line, LINE_KILL_OTHER);
    client_state.chat_mode = 1;
    snprintf(client_state.chat_text, sizeof client_state.chat_text, "on my way_");
    render_game();
    save_screen("chat_and_kills", width);
    client_state.chat_mode = 0;

    players[0].alive = 0;
    // The cast drops the fraction: at game_time 100.7 the sum 104.1 becomes 104, which leaves 3.3
    // seconds. The time left is always between 2.4 and 3.4 seconds.
    players[0].respawn_time = (int64_t)(game_time + 3.4);
    render_game();
    save_screen("death_countdown", width);
    players[0].alive = 1;

    client_state.quit_prompt_open = 1;
    render_game();
    save_screen("quit_prompt", width);
    client_state.quit_prompt_open = 0;
}

// A territory being taken, with its bar.
void take_territory(int width)
{
    // The mode and its handlers are changed together and not put back, so this picture comes last
    // in a pass.
    match_state.mode = MODE_TC;
    select_mode_handlers(MODE_TC);
    match_state.mode_object_count = 1;
    mode_objects[0] = {};
    mode_objects[0].owner = TEAM_NEUTRAL;
    mode_objects[0].capturing_team = TEAM_0;
    mode_objects[0].progress = 0.4f;
    // Puts the territory exactly at the player's eye, so he is at no distance from it.
    memcpy(world_objects[0].position, players[0].eye, sizeof world_objects[0].position);
    render_game();
    save_screen("territory_bar", width);
}

// Makes one full pass at one window size. It returns 1 only when there is no window or display; a
// failed picture just raises failures. The display is released before the window it draws in is
// destroyed.
int take_all(int width, int height)
{
    if (!create_main_window(width, height, 1) || initdirectdraw(width, height, 1) != 1) {
        fprintf(stderr, "screenshots: no window to draw in\n");
        return 1;
    }
    dispatch_messages();
    install_screen_handlers();
    build_game_scene(1234, width, height);
    take_menus(width);
    take_game(width);
    take_texts(width);
    take_territory(width);
    release_directdraw();
    destroy_main_window();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: screenshots <run folder> <picture folder>\n");
        return 2;
    }
    picture_folder = argv[2];
    // Has to happen before chdir: started in /work, "out" becomes /work/out instead of a folder
    // inside the run folder.
    if (picture_folder[0] != '/') {
        char here[4096];
        if (getcwd(here, sizeof here))
            picture_folder = std::string(here) + "/" + picture_folder;
    }
    std::error_code error;
    // A folder that already exists is no error, and the error_code form reports trouble without
    // throwing.
    std::filesystem::create_directories(picture_folder, error);
    if (error || chdir(argv[1]) != 0) {
        fprintf(stderr, "screenshots: no folder %s or %s\n", argv[1], argv[2]);
        return 1;
    }
    load_scene_assets();
    // The assets are loaded once for both sizes. If the first pass finds no window, the second is
    // not tried.
    if (take_all(800, 600) || take_all(1280, 960))
        return 1;
    free_scene_assets();
    return failures ? 1 : 0;
}
