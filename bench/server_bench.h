#pragma once
// The server under a crowd of 32 bots, for the load benchmarks: the bots
// run in a child process; this process runs the server's ticks and prints
// tick time p50/p99/max, the admission tick's own time (the tick that
// admitted the most connects), the worst gap between ticks while the joins
// ran, bytes sent per second and the server's memory.
#include "engine/map/map_query.h"
#include "engine/map/map_stream.h"
#include "server/game_host_compressor.h"
#include "server/game_mode.h"
#include "server/grenades.h"
#include "server/landscape.h"
#include "server/map_transfer.h"
#include "server/player_updates.h"
#include "server/server_state.h"
#include "server/tick_loop.h"
#include "shared/clock.h"
#include "shared/map_edits.h"
#include "shared/map_setup.h"
#include "shared/net_host.h"
#include "shared/player.h"
#include "tests/support/bot_load.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <thread>
#include <vector>

namespace {

constexpr int BOTS = 32;
constexpr int PLAY_MS = 30000;

using Clock = std::chrono::steady_clock;

double ms_between(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

long read_status_kb(const char* key)
{
    FILE* file = fopen("/proc/self/status", "r");
    if (!file)
        return -1;
    char line[256];
    long value = -1;
    size_t length = strlen(key);
    while (fgets(line, sizeof line, file))
        if (strncmp(line, key, length) == 0)
            value = atol(line + length);
    fclose(file);
    return value;
}

double read_thread_cpu_ms()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return (double)t.tv_sec * 1000.0 + (double)t.tv_nsec / 1e6;
}

int count_joined()
{
    int joined = 0;
    for (const Player& p : players)
        joined += p.connected && p.team >= 0;
    return joined;
}

double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    size_t at = (size_t)(fraction * (double)(values.size() - 1));
    return values[at];
}

int run_bots(uint16_t port, bool combat)
{
    enet_initialize();
    BotLoadOptions options;
    options.port = port;
    options.bot_count = BOTS;
    options.play_ms = PLAY_MS;
    options.combat = combat;
    std::vector<BotClient> bots;
    BotLoadReport report;
    int result = run_bot_load(options, &bots, &report);
    printf("bots: %d joined in %.2f s, %d dropped, %d fall hits, %d block actions, %d hit reports, %d grenades\n",
           report.joined, report.join_seconds, report.dropped, report.fall_hits, report.actions, report.shots,
           report.grenades);
    for (BotClient& bot : bots)
        bot_abandon(&bot);
    return result;
}

} // namespace

// Runs the server's ticks in this process against the crowd in a child
// process and prints the figures; name starts each error message.
inline int run_server_bench(const char* name, bool combat)
{
    // The crowd's process is forked before the server touches its memory,
    // so the server's writes pay for no copy-on-write faults that a server
    // of its own would never see; it learns the port through a pipe.
    int port_pipe[2];
    if (pipe(port_pipe) != 0) {
        fprintf(stderr, "%s: no pipe\n", name);
        return 1;
    }
    fflush(stdout);
    pid_t child = fork();
    if (child == 0) {
        close(port_pipe[1]);
        uint16_t port = 0;
        if (read(port_pipe[0], &port, sizeof port) != (ssize_t)sizeof port)
            _exit(1);
        int result = run_bots(port, combat);
        fflush(stdout);
        _exit(result);
    }
    close(port_pipe[0]);

    if (generate_landscape(20240601) != 0 || setup_received_map() != 0) {
        fprintf(stderr, "%s: the landscape could not be built\n", name);
        return 1;
    }
    printf("map: %zu bytes of columns\n", get_map_stream_size());
    install_game_mode(MODE_CTF);
    reset_game_mode();
    // As the server's start does; then, as in a running game, the map
    // changes after that stream was made, so the admission tick takes a
    // copy of its own (into the buffer the start-up copy left in place).
    prepare_map_stream();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    build_block(256, 256, get_column_top_z(256, 256) - 1, 0x808080);
    for (Player& p : players)
        p.team = TEAM_NONE;
    enet_initialize();
    ENetAddress address;
    enet_address_set_host(&address, "127.0.0.1");
    address.port = 0;
    game_host = create_net_host(&address, BOTS);
    if (!game_host || set_game_host_compressor(game_host) != 0) {
        fprintf(stderr, "%s: no game host\n", name);
        return 1;
    }
    ENetAddress bound;
    enet_socket_get_address(game_host->socket, &bound);
    if (write(port_pipe[1], &bound.port, sizeof bound.port) != (ssize_t)sizeof bound.port) {
        fprintf(stderr, "%s: the crowd did not get the port\n", name);
        return 1;
    }
    close(port_pipe[1]);

    reset_clock();
    schedule_world_update();
    double last_tick = game_time;
    last_second = time(nullptr);
    std::vector<double> tick_cpu_ms, tick_ms, join_tick_ms, join_tick_cpu_ms, play_tick_ms;
    Clock::time_point previous_start{}, first_admission{}, all_joined{};
    double worst_join_gap = 0.0;
    int most_admitted = 0;
    double admission_ms = 0.0, admission_cpu_ms = 0.0;
    bool joining = false, joins_done = false;
    uint32_t sent_at_play = 0;
    Clock::time_point play_start{};
    int status = 0;
    for (;;) {
        read_clock();
        // Sleeps of 1 ms wake up to several ms late on a busy or virtual
        // machine, now and then more than 5 ms late even on an idle one (a
        // loop of nothing but these waits shows it). The ticks are waited
        // for awake while the joins run, whose gaps are measured, and for the
        // last 5 ms otherwise, so the gaps are the server's and not the
        // sleeps'. The awake wait makes no system calls.
        double left = TICK_SECONDS - (game_time - last_tick);
        if (left > 0.005 && !joining) {
            if (waitpid(child, &status, WNOHANG) == child)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        if (left > 0.0)
            continue;
        frame_time = game_time - last_tick;
        last_tick = game_time;
        Clock::time_point start = Clock::now();
        double cpu_start = read_thread_cpu_ms();
        if (joining && previous_start != Clock::time_point{})
            worst_join_gap = std::max(worst_join_gap, ms_between(previous_start, start));
        previous_start = start;

        int32_t count_before = player_count;
        run_server_tick(time(nullptr));
        Clock::time_point end = Clock::now();
        double cpu = read_thread_cpu_ms() - cpu_start;
        if (player_count - count_before > most_admitted) {
            most_admitted = player_count - count_before;
            admission_ms = ms_between(start, end);
            admission_cpu_ms = cpu;
        }
        if (player_count > 0 || joins_done) {
            tick_ms.push_back(ms_between(start, end));
            tick_cpu_ms.push_back(cpu);
        }
        if (joining) {
            join_tick_ms.push_back(ms_between(start, end));
            join_tick_cpu_ms.push_back(cpu);
        } else if (joins_done) {
            play_tick_ms.push_back(ms_between(start, end));
        }

        if (!joining && !joins_done && player_count > 0) {
            joining = true;
            first_admission = start;
        }
        // A crowd that ends before all joined ends the awake wait too.
        if (joining && waitpid(child, &status, WNOHANG) == child)
            break;
        if (joining && count_joined() == BOTS) {
            joining = false;
            joins_done = true;
            all_joined = end;
            play_start = end;
            sent_at_play = game_host->totalSentData;
        }
    }
    double play_seconds = ms_between(play_start, Clock::now()) / 1000.0;
    uint32_t sent = game_host->totalSentData - sent_at_play;

    printf("joins: all %d joined %.0f ms after the first admission; worst tick gap meanwhile %.2f ms\n", BOTS,
           ms_between(first_admission, all_joined), worst_join_gap);
    printf("admission tick: %d connects admitted in one tick, %.3f ms (%.3f ms on the processor)\n", most_admitted,
           admission_ms, admission_cpu_ms);
    printf("ticks: %zu, time per tick p50 %.3f ms, p99 %.3f ms, max %.3f ms\n", tick_ms.size(),
           percentile(tick_ms, 0.5), percentile(tick_ms, 0.99), percentile(tick_ms, 1.0));
    printf("ticks on the processor (without waits for it): p50 %.3f ms, p99 %.3f ms, max %.3f ms\n",
           percentile(tick_cpu_ms, 0.5), percentile(tick_cpu_ms, 0.99), percentile(tick_cpu_ms, 1.0));
    printf("  while joining: %zu ticks, p50 %.3f ms, p99 %.3f ms, max %.3f ms\n", join_tick_ms.size(),
           percentile(join_tick_ms, 0.5), percentile(join_tick_ms, 0.99), percentile(join_tick_ms, 1.0));
    printf("  while joining, on the processor: p50 %.3f ms, p99 %.3f ms, max %.3f ms\n",
           percentile(join_tick_cpu_ms, 0.5), percentile(join_tick_cpu_ms, 0.99), percentile(join_tick_cpu_ms, 1.0));
    printf("  while playing: %zu ticks, p50 %.3f ms, p99 %.3f ms, max %.3f ms\n", play_tick_ms.size(),
           percentile(play_tick_ms, 0.5), percentile(play_tick_ms, 0.99), percentile(play_tick_ms, 1.0));
    printf("sent while playing: %.0f bytes per second\n", play_seconds > 0 ? sent / play_seconds : 0.0);
    printf("server memory: %ld kB resident, %ld kB at most\n", read_status_kb("VmRSS:"), read_status_kb("VmHWM:"));
    if (combat)
        printf("game: %d grenades live at the end, team scores %d and %d\n", live_grenade_count, team_score[0],
               team_score[1]);
    stop_map_transfers();
    enet_host_destroy(game_host);
    enet_deinitialize();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}
