// bench-libs: test_support
// The real client in a window under Xvfb, on a server with a crowd of 31
// fighting bots, played through the keyboard and mouse for a while (300 s
// unless the first argument says otherwise). Prints the client's frame
// times (median, p99, worst), its processor use, and both programs' memory
// at the start and the end. Run it where the game port is free, e.g.
//   tests/support/netns-run build/bench/bench_client_soak [seconds]
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "shared/net_host.h"
#include "tests/support/bot_load.h"
#include "tests/support/client_window.h"
#include "tests/support/server_process.h"
#include "tests/support/x_session.h"

namespace {

// Times a real client at play by starting the server, the bot crowd, the X session and the client
// in that order, since each needs what came before it. Once the client has joined, main samples
// both processes, plays rounds until the time is up or the client ends, and samples them again.
// The figures come from the difference between the samples and from the "frame" lines the client
// wrote to its error output in between. Shutdown starts with the client and leaves the X session
// for last.
constexpr int START_MS = 120000;
constexpr int KEY_1 = 0x02, KEY_W = 0x11, KEY_A = 0x1E, KEY_D = 0x20, KEY_SPACE = 0x39, KEY_R = 0x13;

using Clock = std::chrono::steady_clock;

// One reading of a process. A memory figure of -1 means it could not be read. Processor time
// counts from the start of the process, so only the difference between two samples says anything
// about the stretch of play.
struct ProcessSample {
    long rss_kb = -1;
    double cpu_seconds = 0.0;
};

// Reads memory and processor time from two separate /proc files. If one cannot be opened, its
// field keeps the default and the other is still filled in.
ProcessSample sample_process(pid_t pid)
{
    ProcessSample sample;
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
    if (FILE* file = fopen(path, "r")) {
        char line[256];
        while (fgets(line, sizeof line, file))
            if (strncmp(line, "VmRSS:", 6) == 0)
                sample.rss_kb = atol(line + 6);
        fclose(file);
    }
    snprintf(path, sizeof path, "/proc/%d/stat", (int)pid);
    if (FILE* file = fopen(path, "r")) {
        char text[1024] = {};
        size_t n = fread(text, 1, sizeof text - 1, file);
        fclose(file);
        text[n] = 0;
        // Fields after the command's closing parenthesis; utime and stime
        // are the 14th and 15th of the line.
        const char* rest = strrchr(text, ')');
        unsigned long utime = 0, stime = 0;
        // The last parenthesis is used because a command name may hold parentheses itself. After
        // it, %*c skips the state (field 3) and ten numbers skip fields 4 to 13. Skipped fields do
        // not count in sscanf's result, so 2 means both times were read. They are in clock ticks:
        // 250 ticks at 100 a second are 2.5 s.
        if (rest && sscanf(rest + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime) == 2)
            sample.cpu_seconds = (double)(utime + stime) / (double)sysconf(_SC_CLK_TCK);
    }
    return sample;
}

// Takes the values by copy, so sorting leaves the caller's list in time order. The fraction must
// lie from 0 to 1, and the index is cut down to a whole number: for 200 values and 0.99 it is
// 197.01, so entry 197.
double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[(size_t)(fraction * (double)(values.size() - 1))];
}

void pause_ms(int ms)
{
    usleep((useconds_t)ms * 1000);
}

void tap(XSession* x, int code)
{
    tap_scan_code(x, code, 80);
}

// One stretch of play: walk, turn, jump, strafe, fire, reload.
void play_a_while(XSession* x, int round)
{
    // The round number alone picks the moves, so each run plays the same sequence. W stays down
    // through the turn, the jump and the strafe.
    press_scan_code(x, KEY_W);
    // Sideways movement alternates between -60 and 60 and the vertical part cycles through -1, 0
    // and 1, so both add up to zero over six rounds and the aim does not wander off.
    move_mouse_by(x, (round % 2 ? 60 : -60), (round % 3) - 1, 4, 16);
    if (round % 4 == 0)
        tap(x, KEY_SPACE);
    press_scan_code(x, round % 2 ? KEY_A : KEY_D);
    pause_ms(600);
    // Must pick the key by the same test as the press above, or a key would stay held into later
    // rounds.
    release_scan_code(x, round % 2 ? KEY_A : KEY_D);
    release_scan_code(x, KEY_W);
    for (int shot = 0; shot < 3; shot++)
        click_mouse_button(x, 1, 60);
    if (round % 5 == 0)
        tap(x, KEY_R);
}

// The bots play in a child process of their own.
pid_t start_crowd(int play_ms)
{
    // The parent returns at once with the child's process id, which main needs to stop the crowd.
    // The child never returns from here.
    pid_t child = fork();
    if (child != 0)
        return child;
    enet_initialize();
    BotLoadOptions options;
    options.port = GAME_PORT;
    options.bot_count = 31;
    options.play_ms = play_ms;
    options.combat = true;
    std::vector<BotClient> bots;
    BotLoadReport report;
    int result = run_bot_load(options, &bots, &report);
    for (BotClient& bot : bots)
        bot_abandon(&bot);
    // Leaves without running the exit handlers and destructors copied from the parent, which still
    // owns the server process.
    _exit(result);
}

} // namespace

int main(int argc, char** argv)
{
    // Anything below 10 is raised to 10, including text that is not a number, which atoi turns
    // into 0.
    const int seconds = argc > 1 ? std::max(10, atoi(argv[1])) : 300;
    if (is_udp_port_taken(GAME_PORT)) {
        fprintf(stderr, "bench_client_soak: port %d is taken; run it in a network namespace of its own\n", GAME_PORT);
        return 1;
    }
    ServerProcess server;
    if (make_server_folder(&server) != 0)
        return 1;
    // 31 bots and the measured client make 32 players.
    write_server_file(&server, "server_config.ini", "[server]\nplayers = 32\n");
    if (start_server_process(&server) != 0 || wait_for_output(&server, "Listening", START_MS) == std::string::npos) {
        fprintf(stderr, "bench_client_soak: the server did not start\n%s", get_server_output(&server).c_str());
        return 1;
    }
    // The bots are asked to play a minute longer than the measured stretch, as the client still
    // has to load and join: 300 s gives 360000 ms.
    const pid_t crowd = start_crowd((seconds + 60) * 1000);

    XSession x;
    if (start_x_session(&x, 800, 600) != 0) {
        fprintf(stderr, "bench_client_soak: no Xvfb with XTEST\n");
        return 1;
    }
    ServerProcess client;
    if (start_client_in_window(&client, &x, "[client]\nname = Soak\nwindowed = 0\n", {LOCAL_SERVER_ARGUMENT}, true) != 0)
        return 1;
    if (!wait_for_client_screen(&client, 2, START_MS)) {
        fprintf(stderr, "bench_client_soak: the client did not load the map\n%s", get_server_errors(&client).c_str());
        return 1;
    }
    // Two taps of key 1 lead from screen 2 through screen 3 to screen 4, and reaching 4 counts as
    // having joined.
    pause_ms(500);
    tap(&x, KEY_1);
    wait_for_client_screen(&client, 3, START_MS);
    pause_ms(300);
    tap(&x, KEY_1);
    if (!wait_for_client_screen(&client, 4, START_MS)) {
        fprintf(stderr, "bench_client_soak: the client did not join\n");
        return 1;
    }
    pause_ms(2000);

    // Remembers how much error output exists already, so that frames drawn while loading and
    // joining stay out of the figures.
    const size_t trace_from = get_server_errors(&client).size();
    const ProcessSample client_start = sample_process(client.pid), server_start = sample_process(server.pid);
    const Clock::time_point begin = Clock::now();
    for (int round = 0; Clock::now() - begin < std::chrono::seconds(seconds); round++) {
        // A wait of 0 ms only asks whether the client has ended; -1 means it is still running.
        if (wait_for_server_exit(&client, 0) != -1)
            break;
        play_a_while(&x, round);
    }
    // The clock is checked only between rounds, so play can run past the requested time. Rates
    // therefore divide by this measured time.
    const double elapsed = std::chrono::duration<double>(Clock::now() - begin).count();
    const ProcessSample client_end = sample_process(client.pid), server_end = sample_process(server.pid);
    // Asks again after the loop, which also catches a client that ended during the last round.
    const bool crashed = wait_for_server_exit(&client, 0) != -1;

    std::vector<double> work, interval;
    std::istringstream lines(get_server_errors(&client).substr(trace_from));
    for (std::string line; std::getline(lines, line);) {
        double w = 0, i = 0;
        // Lines of any other form are skipped. Both numbers must be present, so the two lists stay
        // equal in length.
        if (sscanf(line.c_str(), "frame %lf %lf", &w, &i) == 2) {
            work.push_back(w);
            interval.push_back(i);
        }
    }
    printf("bench_client_soak: %.0f s of play, %zu frames (%.1f a second)%s\n", elapsed, work.size(),
           (double)work.size() / elapsed, crashed ? ", THE CLIENT ENDED EARLY" : "");
    printf("frame work ms:     median %.2f  p99 %.2f  worst %.2f\n", percentile(work, 0.5), percentile(work, 0.99),
           work.empty() ? 0.0 : *std::max_element(work.begin(), work.end()));
    printf("frame interval ms: median %.2f  p99 %.2f  worst %.2f\n", percentile(interval, 0.5),
           percentile(interval, 0.99), interval.empty() ? 0.0 : *std::max_element(interval.begin(), interval.end()));
    printf("players on the server: %d connections\n", count_occurrences(get_server_output(&server), " connected from "));
    // Adds up the time of all threads, so it can pass 100: 15 s of processor time in 10 s of play
    // prints 150 %.
    printf("client cpu: %.0f %% of a core (all threads)\n",
           100.0 * (client_end.cpu_seconds - client_start.cpu_seconds) / elapsed);
    printf("client memory: %ld kB at the start, %ld kB at the end\n", client_start.rss_kb, client_end.rss_kb);
    printf("server memory: %ld kB at the start, %ld kB at the end\n", server_start.rss_kb, server_end.rss_kb);

    signal_server(&client, SIGTERM);
    printf("client exit status: %d\n", wait_for_server_exit(&client, 15000));
    kill(crowd, SIGTERM);
    waitpid(crowd, nullptr, 0);
    send_server_input(&server, "quit\n");
    wait_for_server_exit(&server, 15000);
    stop_x_session(&x);
    return crashed ? 1 : 0;
}
