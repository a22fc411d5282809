#pragma once
// A crowd of scripted players for load tests and the load benchmarks: they
// connect at once, load the map, join, and then move, look around, switch
// tools, build and dig (and, when asked, fight) until the play time is over. Each bot edits only a
// column of its own, 4 columns apart from the others', so every bot's map
// can be replayed and compared with the server's afterwards.
#include "tests/support/bot_client.h"

#include <cstdint>
#include <vector>

struct BotLoadOptions {
    const char* server_address = "127.0.0.1";
    uint16_t port = 0;
    int bot_count = 32;
    int first_address = 10; // bot i binds 127.0.0.<first_address + i>
    int play_ms = 10000;
    int join_timeout_ms = 60000;
    // Also fight: bursts of fire with hit reports on random players,
    // reloads and grenade throws.
    bool combat = false;
};

struct BotLoadReport {
    int connected = 0;   // bots whose connection was made
    int joined = 0;      // bots that saw their own CreatePlayer
    int dropped = 0;     // bots that were disconnected
    int fall_hits = 0;   // Hit without a source, or Kill by a fall, about a bot itself
    int actions = 0;     // block actions sent
    int shots = 0;       // hit reports sent (the server refuses most)
    int grenades = 0;    // grenades thrown
    double join_seconds = 0.0; // from the first connection to the last join
};

// Runs the crowd; bots receives every bot with what it recorded (close them
// afterwards). 0 when every bot connected, loaded and joined.
int run_bot_load(const BotLoadOptions& options, std::vector<BotClient>* bots, BotLoadReport* report);

// The column bot i edits.
void get_bot_work_column(int i, int* x, int* y);
