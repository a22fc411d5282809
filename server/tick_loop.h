#pragma once
// The server's main loop: console keys, then ticks of at least 1/60 s with
// a 1 ms sleep in between, until the operator quits.
#include <ctime>

constexpr double TICK_SECONDS = 0.016666668;
// The longest step the player rules simulate: a stalled server must not
// turn the stall into one long fall or a jump through walls.
constexpr double MAX_SIMULATED_STEP = 0.1;

extern double last_tick_time;

extern "C" int run_kmr_server();

// One pass of the loop: a console key, or the clock and possibly a tick.
// -1 when the operator quit (or SIGINT/SIGTERM arrived), else 0.
int run_server_pass();

// Steps of one tick at the calendar second now.
void run_server_tick(time_t now);

// Drains the game host without waiting and passes each event on.
void service_game_host();

// The once-per-second step's map change, when one is due at now.
void perform_due_map_change(time_t now);
