/*
 * Runs one pass of the client's main loop and decides which screen acts in it. A pass that is due
 * reads the clock, applies server messages, calls the handler that screen_state selects, reads
 * input and presents the picture. Handlers and messages move the client on by writing
 * screen_state, and the later steps of the same pass already see the new value.
 * install_screen_handlers has to run first, since a screen whose slot is still null is skipped.
 */
#include "client/game/frame_loop.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "client/game/client_config.h"
#include "client/game/client_state.h"
#include "client/game/frame_trace.h"
#include "client/game/game_messages.h"
#include "client/game/heartbeat.h"
#include "client/game/hud_images.h"
#include "client/game/input_devices.h"
#include "client/game/keyboard_input.h"
#include "client/game/loading_screen.h"
#include "client/game/name_entry.h"
#include "client/game/player_simulation.h"
#include "client/game/world_objects.h"
#include "client/presentation/fonts.h"
#include "client/presentation/game_frame.h"
#include "client/presentation/menu_screens.h"
#include "client/presentation/overlay_texts.h"
#include "engine/platform/frame_buffer.h"
#include "engine/platform/system.h"
#include "shared/clock.h"

int screen_state = SCREEN_NAME_ENTRY;
ScreenHandler screen_handlers[SCREEN_STATE_COUNT];
double last_frame_time = 0.0;

namespace {

// KMR_TRACE_SCREENS=1 writes "screen N" on standard error at every change of
// screen, for tests that follow the client from outside.
int traced_screen = -1;

void trace_screen_change()
{
    static const bool tracing = getenv("KMR_TRACE_SCREENS") && *getenv("KMR_TRACE_SCREENS") == '1';
    if (!tracing || traced_screen == screen_state)
        return;
    traced_screen = screen_state;
    fprintf(stderr, "screen %d\n", screen_state);
}

void run_menu_screen(void (*draw_menu)())
{
    begin_menu_frame();
    draw_menu();
    draw_scoreboard(hud_images.splash_image);
    int x = (client_config.screen_width - text_width(get_font(FONT_FIXEDSYS_12), "GGGGGGGGGGGGGGGGGGGGG") - 10) / 2;
    draw_controls_help(x, (int)(client_config.screen_height * 0.3f));
}

} // namespace

void run_client_frame()
{
    read_clock();
    frame_time = std::fabs(game_time - last_frame_time);
    // A pass 10 ms after the last frame sleeps 1 ms and returns without moving last_frame_time, so
    // the wait adds up over the passes until a full interval has gone by.
    if ((float)frame_time < FRAME_INTERVAL) {
        sleep_milliseconds(1);
        return;
    }
    last_frame_time = game_time;
    begin_frame_trace();
    client_state.game_time_ms = (int32_t)(game_time * 1000.0);
    // The loading screen polls the connection itself, so its messages must not be taken here. A
    // MapStart applied here sets screen_state back to SCREEN_LOADING, and the loading handler then
    // runs in this same pass.
    if (screen_state > SCREEN_LOADING)
        poll_game_messages();
    trace_screen_change();
    if (screen_state >= 0 && screen_state < SCREEN_STATE_COUNT && screen_handlers[screen_state])
        screen_handlers[screen_state]();
    if (app_active)
        process_input();
    else
        client_state.mouse = {0, 0, 0, 0};
    // Traced a second time because the handler may have changed the screen since the first call.
    trace_screen_change();
    if (screen_state >= SCREEN_LOADING)
        schedule_heartbeat();
    if (client_config.windowed_mode)
        update_cursor_capture();
    present_frame();
    end_frame_trace();
}

void install_screen_handlers()
{
    screen_handlers[SCREEN_NAME_ENTRY] = run_name_entry_screen;
    screen_handlers[SCREEN_LOADING] = run_loading_screen;
    screen_handlers[SCREEN_TEAM_SELECT] = run_team_select_screen;
    screen_handlers[SCREEN_WEAPON_SELECT] = run_weapon_select_screen;
    screen_handlers[SCREEN_GAME] = run_game_screen;
    screen_handlers[SCREEN_IDLE] = run_idle_screen;
    screen_state = SCREEN_NAME_ENTRY;
}

int set_screen_state(int state)
{
    screen_state = state;
    return state;
}

int get_screen_state()
{
    return screen_state;
}

void run_team_select_screen()
{
    // The menu is drawn before its flag is checked, so the next screen starts with the following
    // pass.
    run_menu_screen(draw_team_select);
    if (!client_state.team_menu_open)
        screen_state = SCREEN_WEAPON_SELECT;
}

void run_weapon_select_screen()
{
    run_menu_screen(draw_weapon_select);
    if (!client_state.weapon_menu_open)
        screen_state = SCREEN_GAME;
}

void run_game_screen()
{
    // A stall of 0.5 s is played as 0.1 s. The shared frame_time itself is cut, so whatever reads
    // it later in this pass gets the shorter frame too.
    if (frame_time > MAX_SIMULATED_FRAME_TIME)
        frame_time = MAX_SIMULATED_FRAME_TIME;
    simulate_players();
    update_objects();
    render_game();
}

// Meant to be empty: the idle screen draws nothing and no code enters it;
// it only keeps the handler table whole.
void run_idle_screen()
{
}
