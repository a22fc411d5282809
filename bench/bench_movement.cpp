// bench-libs: server_lib
// Moves 32 players over a generated landscape for 60 s of 60 Hz ticks and
// prints what one move_player call costs.
#include "engine/map/map_query.h"
#include "server/landscape.h"
#include "shared/clock.h"
#include "shared/map_setup.h"
#include "shared/player_movement.h"
#include "shared/random.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

constexpr int TICKS = 60 * 60;
constexpr double TICK = 1.0 / 60.0;

// A remainder of 0 gives 8.5 and one of 495 gives 503.5, so every start lies at the centre of a
// cell, at least 8 cells inside the 512-cell map.
static float draw_coordinate()
{
    return 8.0f + (float)(next_random() % 496) + 0.5f;
}

// New keys and a new heading, as a player changes his mind now and then.
static void change_input(Player* p)
{
    int r = next_random();
    // Separate bits of one draw decide each key. Forward is held three times in four; backward
    // needs the two low bits clear and bit 2 set, so r = 4 walks back while r = 5 walks forward.
    // Sneak and jump each need two set bits, one time in four.
    p->key_forward = (r & 3) != 0;
    p->key_backward = !p->key_forward && (r & 4);
    p->key_left = (r & 8) != 0;
    p->key_right = !p->key_left && (r & 16);
    p->key_sneak = (r & 0x60) == 0x60;
    p->key_jump = (r & 0x180) == 0x180;
    float angle = (float)(next_random() % 628) * 0.01f;
    float pitch = (float)(next_random() % 60 - 30) * 0.01f;
    const float forward[3] = {cosf(angle) * cosf(pitch), sinf(angle) * cosf(pitch), sinf(pitch)};
    set_player_orientation(p, forward);
}

int main()
{
    if (generate_landscape(1234) != 0 || setup_received_map() != 0) {
        fprintf(stderr, "bench_movement: the landscape could not be built\n");
        return 1;
    }
    // Seeding after the map is built gives the players the same draws on each run, however many
    // numbers the landscape took.
    seed_random(99);
    for (int i = 0; i < MAX_PLAYERS; i++) {
        Player* p = &players[i];
        init_player_slot(p, TOOL_WEAPON, WEAPON_SEMI, i, i & 1, 0, DEFAULT_BLOCK_COLOR, "bench");
        float x, y;
        // Draws again while the column's top is at layer 63; z grows downward, so a top of 62 is
        // still accepted.
        do {
            x = draw_coordinate();
            y = draw_coordinate();
        } while (get_column_top_z((int32_t)x, (int32_t)y) >= 63);
        spawn_player(i, x, y);
        change_input(p);
    }

    // The clock is set by hand, so a tick lasts exactly 1/60 s of game time however long it takes
    // to compute.
    game_time = 1.0;
    frame_time = TICK;
    std::vector<double> per_call(TICKS);
    long landings = 0, climbs = 0;
    for (int t = 0; t < TICKS; t++) {
        game_time += TICK;
        // One chance in 90 per tick at 60 ticks a second gives each player new input about every
        // 1.5 s.
        for (int i = 0; i < MAX_PLAYERS; i++)
            if (next_random() % 90 == 0)
                change_input(&players[i]);
        // Only the moves are timed; the input changes before and the step-up count after stay
        // outside the clock.
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < MAX_PLAYERS; i++)
            landings += move_player(i) != 0;
        auto end = std::chrono::steady_clock::now();
        per_call[t] = std::chrono::duration<double, std::nano>(end - start).count() / MAX_PLAYERS;
        for (int i = 0; i < MAX_PLAYERS; i++)
            climbs += players[i].step_up_time == game_time;
    }

    std::vector<double> sorted = per_call;
    std::sort(sorted.begin(), sorted.end());
    double total = 0.0;
    for (double v : per_call)
        total += v;
    printf("move_player: %d players x %d ticks, %ld landings, %ld step-ups\n", MAX_PLAYERS, TICKS,
           landings, climbs);
    // Each sample is already the mean of one tick's 32 calls, so a single slow call is spread over
    // its tick. With 3600 ticks the median is element 1800 and the 99th percentile element 3564.
    printf("move_player: median %.1f ns per call, mean %.1f ns, 99th percentile %.1f ns (per tick of 32 calls)\n",
           sorted[TICKS / 2], total / TICKS, sorted[TICKS * 99 / 100]);
    return 0;
}
