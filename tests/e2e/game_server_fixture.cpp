#include "tests/e2e/game_server_fixture.h"

#include <cstring>

void GameServerTest::SetUp()
{
    load_test_language();
    ASSERT_EQ(enet_initialize(), 0);
    ASSERT_EQ(make_server_folder(&server), 0);
}

void GameServerTest::TearDown()
{
    for (auto& [n, b] : bots)
        bot_close(b.get());
    if (running)
        quit_server(&server);
    enet_deinitialize();
}

void GameServerTest::start(const std::string& settings, const std::vector<uint8_t>& map)
{
    write_server_file(&server, "vxl/e2e.vxl", map.empty() ? make_slab_map(E2E_GROUND_Z, E2E_GROUND_Z + 2, 0x447744) : map);
    write_server_file(&server, "server_config.ini", "[server]\nmap = e2e\n" + settings);
    ASSERT_NE(start_and_wait_until_running(&server), std::string::npos) << get_server_output(&server);
    running = true;
}

void GameServerTest::start_on_landscape()
{
    ASSERT_NE(start_and_wait_until_running(&server), std::string::npos) << get_server_output(&server);
    running = true;
}

BotClient* GameServerTest::bot(int n)
{
    std::unique_ptr<BotClient>& b = bots[n];
    if (!b)
        b = std::make_unique<BotClient>();
    return b.get();
}

int GameServerTest::load(int n)
{
    char address[32];
    snprintf(address, sizeof address, "127.0.0.%d", n);
    BotOptions options;
    options.bind_address = address;
    if (bot_begin_connect(bot(n), "127.0.0.1", E2E_GAME_PORT, options) != 0)
        return 1;
    return wait_until([&] { return get_bot_slot(bot(n)) >= 0; }) ? 0 : 1;
}

int GameServerTest::join(int n, int team, int weapon, const char* name)
{
    if (load(n) != 0)
        return 1;
    size_t from = mark(n);
    bot_join(bot(n), team, weapon, name);
    int own = slot(n);
    return wait_until([&] {
               for (const BotMessage* m : find_bot_messages(bot(n), MSG_CREATE_PLAYER, from))
                   if (m->bytes[1] == own)
                       return true;
               return false;
           })
               ? 0
               : 1;
}

int GameServerTest::slot(int n)
{
    return get_bot_slot(bot(n));
}

bool GameServerTest::wait_until(const std::function<bool()>& done, int timeout_ms)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        for (auto& [n, b] : bots)
            bot_service(b.get(), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void GameServerTest::service_for(int ms)
{
    wait_until([] { return false; }, ms);
}

int GameServerTest::wait_for(int n, int id, size_t from, int timeout_ms)
{
    int found = -1;
    wait_until([&] {
        const std::vector<BotMessage>& got = bot(n)->received;
        for (size_t i = from; i < got.size(); i++)
            if (got[i].id == id)
                return (found = (int)i) >= 0;
        return false;
    }, timeout_ms);
    return found;
}

bool GameServerTest::get_own_position(int n, float position[3])
{
    int at = wait_for(n, MSG_WORLD_UPDATE, mark(n));
    if (at < 0)
        return false;
    memcpy(position, bot(n)->received[(size_t)at].bytes.data() + 4 + 24 * slot(n), 12);
    return true;
}
