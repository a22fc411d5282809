/*
 * Runs the real server tick and the test's bots by turns on one thread, over loopback.
 * start_harness sets up the server's global state and opens the host, run_harness_until then
 * alternates ticks and bot services until a condition holds, and the connect, join and disconnect
 * helpers are each a request followed by such a wait. As the state is global, only one harness can
 * run at a time.
 */
#include "tests/server/server_harness.h"

#include "engine/map/voxel_storage.h"
#include "server/game_host_compressor.h"
#include "server/game_mode.h"
#include "server/grenades.h"
#include "server/map_transfer.h"
#include "server/player_updates.h"
#include "server/tick_loop.h"
#include "server/server_state.h"
#include "shared/clock.h"
#include "shared/map_setup.h"
#include "shared/net_host.h"
#include "shared/player.h"
#include "tests/support/test_maps.h"

#include <chrono>
#include <cstring>
#include <ctime>
#include <thread>

int start_harness(ServerHarness* harness, int32_t mode, const std::vector<uint8_t>& map,
                  size_t peer_count)
{
    if (enet_initialize() != 0)
        return -1;
    std::vector<uint8_t> stream = map.empty() ? make_slab_map(40, 41, 0x336633) : map;
    if (load_map_stream(stream.data(), stream.size()) != 0)
        return -1;
    memset(players, 0, sizeof players);
    // Zero is a real team number, so cleared slots have to be marked as having no team.
    for (Player& p : players)
        p.team = TEAM_NONE;
    player_count = player_count_changed = 0;
    last_kicked_address = 0;
    live_grenade_count = 0;
    install_game_mode(mode);
    reset_game_mode();

    ENetAddress address;
    enet_address_set_host(&address, "127.0.0.1");
    address.port = 0;
    game_host = create_net_host(&address, peer_count);
    if (!game_host || set_game_host_compressor(game_host) != 0)
        return -1;
    // Port 0 let the system pick a free port, so the bots' port is read back from the socket.
    ENetAddress bound;
    enet_socket_get_address(game_host->socket, &bound);
    harness->port = bound.port;
    // The clock restarts before last_tick_time is taken, so the first tick measures its time from
    // here.
    reset_clock();
    harness->last_tick_time = game_time;
    last_second = time(nullptr);
    schedule_world_update();
    return 0;
}

void stop_harness(ServerHarness*)
{
    stop_map_transfers();
    if (game_host)
        enet_host_destroy(game_host);
    game_host = nullptr;
    enet_deinitialize();
}

void run_harness_tick(ServerHarness* harness)
{
    read_clock();
    double elapsed = game_time - harness->last_tick_time;
    // An early call leaves last_tick_time alone, so short waits add up to a full step. A late tick
    // is not made up for by extra ones: after 50 ms one tick runs with a frame_time of 0.05.
    if (elapsed < 1.0 / 60.0)
        return;
    frame_time = elapsed;
    harness->last_tick_time = game_time;
    run_server_tick(time(nullptr));
}

bool run_harness_until(ServerHarness* harness, std::initializer_list<BotClient*> bots,
                       const std::function<bool()>& done, int timeout_ms)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        // Checked before the deadline, so a condition that already holds costs no tick and the
        // last round's result still counts.
        if (done())
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        run_harness_tick(harness);
        for (BotClient* bot : harness->bots)
            bot_service(bot, 0);
        for (BotClient* bot : bots)
            bot_service(bot, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void run_harness_for(ServerHarness* harness, std::initializer_list<BotClient*> bots, int ms)
{
    run_harness_until(harness, bots, [] { return false; }, ms);
}

int connect_harness_bot(ServerHarness* harness, BotClient* bot, int n)
{
    char address[32];
    snprintf(address, sizeof address, "127.0.0.%d", n);
    BotOptions options;
    options.bind_address = address;
    if (bot_begin_connect(bot, "127.0.0.1", harness->port, options) != 0)
        return 1;
    return run_harness_until(harness, {bot}, [bot] { return get_bot_slot(bot) >= 0; }) ? 0 : 1;
}

int disconnect_harness_bot(ServerHarness* harness, BotClient* bot)
{
    // Taken before the disconnect, because the wait below watches this slot on the server's side.
    int slot = get_bot_slot(bot);
    if (!bot->peer || slot < 0)
        return 1;
    enet_peer_disconnect(bot->peer, 0);
    bool freed = run_harness_until(harness, {bot}, [slot] { return !players[slot].connected; });
    bot_abandon(bot);
    return freed ? 0 : 1;
}

int join_harness_bot(ServerHarness* harness, BotClient* bot, int n, int team, int weapon, const char* name)
{
    if (connect_harness_bot(harness, bot, n) != 0)
        return 1;
    // Marks where new messages begin, so an earlier CreatePlayer does not count. Those for other
    // players can arrive too, hence the check of the slot in byte 1.
    size_t from = bot->received.size();
    bot_join(bot, team, weapon, name);
    int slot = get_bot_slot(bot);
    bool created = run_harness_until(harness, {bot}, [&] {
        for (const BotMessage* m : find_bot_messages(bot, MSG_CREATE_PLAYER, from))
            if (m->bytes[1] == slot)
                return true;
        return false;
    });
    return created ? 0 : 1;
}


void ServerHarnessTest::TearDown()
{
    // The bots go first, while ENet is still initialized; stop_harness shuts it down.
    for (BotClient& bot : bots)
        bot_abandon(&bot);
    if (started)
        stop_harness(&harness);
}

void ServerHarnessTest::start(int32_t mode, const std::vector<uint8_t>& map, size_t peer_count)
{
    // A failed ASSERT leaves only this function: started stays false and the test body goes on.
    ASSERT_EQ(start_harness(&harness, mode, map, peer_count), 0);
    started = true;
    harness.bots.clear();
    for (BotClient& bot : bots)
        harness.bots.push_back(&bot);
}
