#pragma once
// The server's network side run inside a test: a game host on a loopback
// address and an ephemeral port, and the tick's steps driven by the test
// between services of its bots.
#include "tests/support/bot_client.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

struct ServerHarness {
    std::vector<BotClient*> bots; // serviced on every run, besides those a run names
    uint16_t port = 0;
    double last_tick_time = 0.0;
};

// Places map (a stream; the slab map when empty), installs mode and
// opens the game host with peer_count peers. 0 when it runs.
int start_harness(ServerHarness* harness, int32_t mode = MODE_CTF, const std::vector<uint8_t>& map = {},
                  size_t peer_count = 32);
void stop_harness(ServerHarness* harness);

// The server's tick when one is due.
void run_harness_tick(ServerHarness* harness);

// Ticks the server and services the bots until done() holds; false at the
// time-out.
bool run_harness_until(ServerHarness* harness, std::initializer_list<BotClient*> bots,
                       const std::function<bool()>& done, int timeout_ms = 10000);
// Ticks and services for ms milliseconds.
void run_harness_for(ServerHarness* harness, std::initializer_list<BotClient*> bots, int ms);

// Connects bot from 127.0.0.<n> and waits until it has its StateData.
// 0 on success.
int connect_harness_bot(ServerHarness* harness, BotClient* bot, int n);
// Disconnects bot in order and waits until the server freed its slot.
int disconnect_harness_bot(ServerHarness* harness, BotClient* bot);
// Connects, loads and joins; waits for its own CreatePlayer. 0 on success.
int join_harness_bot(ServerHarness* harness, BotClient* bot, int n, int team, int weapon = 0,
                     const char* name = "bot");

// Runs each test in a fresh folder of its own (the server reads its lists
// from the working folder) with the harness started and bots closed after.
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

class ServerHarnessTest : public ::testing::Test {
protected:
    void TearDown() override;
    // Starts the harness; call once per test (SetUp leaves it to the test
    // so it can choose the mode, the map and the peer count).
    void start(int32_t mode = MODE_CTF, const std::vector<uint8_t>& map = {}, size_t peer_count = 32);

    TempFolder folder;
    ServerHarness harness;
    BotClient bots[4];
    bool started = false;
};
