#pragma once
#include <cstdint>

// The client's screens and the one step of its main loop.
enum ScreenState {
    SCREEN_NAME_ENTRY = 0,
    SCREEN_LOADING = 1,
    SCREEN_TEAM_SELECT = 2,
    SCREEN_WEAPON_SELECT = 3,
    SCREEN_GAME = 4,
    SCREEN_IDLE = 5, // nothing is drawn; no code enters it
};
constexpr int SCREEN_STATE_COUNT = 6;

using ScreenHandler = void (*)();

extern int screen_state;
extern ScreenHandler screen_handlers[SCREEN_STATE_COUNT];
extern double last_frame_time;

// Frames closer together than this only sleep.
constexpr float FRAME_INTERVAL = 1.0f / 60.0f;

// One pass of the main loop: at most 60 frames a second.
void run_client_frame();

// Fills screen_handlers and starts at name entry.
void install_screen_handlers();

int set_screen_state(int state);
int get_screen_state();

void run_team_select_screen();
void run_weapon_select_screen();
void run_game_screen();
void run_idle_screen();

// The longest frame the player simulation is given, as on the server: a
// stalled frame must not carry a player through a wall.
constexpr float MAX_SIMULATED_FRAME_TIME = 0.1f;
