// The client program against a scripted server on this machine's loopback,
// as a person would start it.
#include <signal.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shared/language.h"
#include "shared/net_host.h"
#include "tests/support/client_folder.h"
#include "tests/support/fake_game_server.h"
#include "tests/support/server_process.h"

namespace {

constexpr int STARTUP_MS = 60000;
const std::string ADDRESS = "xyz://16777343/"; // 127.0.0.1

// The client program, run as a person runs it.
using ClientProcess = ServerProcess;

std::string fatal_text(int n)
{
    return std::string("ERROR: ") + get_language_string(n);
}

bool has_sanitizer_report(const std::string& errors)
{
    return errors.find("Sanitizer") != std::string::npos || errors.find("runtime error") != std::string::npos;
}

class ClientE2E : public ::testing::Test {
protected:
    FakeGameServer server;

    void SetUp() override
    {
        load_test_language();
        setenv("KMR_TRACE_SCREENS", "1", 1); // the client says which screen it shows
    }
    void TearDown() override
    {
        stop_fake_server(&server);
        free_language();
    }

    // A client in a fresh folder with the run folder's data and a first
    // settings file.
    void start_client(ClientProcess* client, const std::vector<std::string>& args)
    {
        ASSERT_EQ(make_server_folder(client, "client"), 0);
        ASSERT_EQ(link_client_data(client->folder), 0);
        write_server_file(client, "config.ini", "[client]\nwindowed = 1\nxres = 640\nyres = 480\nname = Tester\n");
        ASSERT_EQ(start_server_process(client, false, "client", args), 0);
    }

    void serve(const std::vector<Packet>& script, uint32_t refuse_with = 0)
    {
        FakeServerOptions options;
        options.port = GAME_PORT;
        options.script = script;
        options.refuse_with = refuse_with;
        ASSERT_EQ(start_fake_server(&server, options), 0);
    }

    // Runs the client until it exits; its status.
    int run_to_exit(ClientProcess* client, const std::vector<std::string>& args)
    {
        start_client(client, args);
        return wait_for_server_exit(client, STARTUP_MS);
    }
};

TEST_F(ClientE2E, TheCommandLineNamesTheServer)
{
    struct Case {
        std::vector<std::string> args;
        int text;
    } cases[] = {
        {{}, 17},
        {{"client.exe"}, 17},
        {{"abcdef"}, 70}, // an empty address names no server
        {{ADDRESS}, 70},  // nobody listens
    };
    for (const Case& c : cases) {
        ClientProcess client;
        EXPECT_EQ(run_to_exit(&client, c.args), 1) << c.text;
        std::string errors = get_server_errors(&client);
        EXPECT_NE(errors.find(fatal_text(c.text)), std::string::npos) << errors;
        EXPECT_FALSE(has_sanitizer_report(errors)) << errors;
    }
}

TEST_F(ClientE2E, FromTheFirstScreenToTeamSelectionAndAClosingSignal)
{
    serve(make_join_script(0));
    ClientProcess client;
    start_client(&client, {ADDRESS});
    ASSERT_NE(wait_for_errors(&client, "screen 2\n", STARTUP_MS), std::string::npos) << get_server_errors(&client);
    std::string errors = get_server_errors(&client);
    size_t entry = errors.find("screen 0\n"), loading = errors.find("screen 1\n"), team = errors.find("screen 2\n");
    EXPECT_TRUE(entry < loading && loading < team) << errors;
    signal_server(&client, SIGTERM);
    EXPECT_EQ(wait_for_server_exit(&client, STARTUP_MS), 0);
    EXPECT_TRUE(wait_for_fake_server(&server, [](FakeGameServer& s) { return s.disconnects == 1 && s.connected == 0; },
                                     10000))
        << "the client says goodbye";
    EXPECT_FALSE(has_sanitizer_report(get_server_errors(&client))) << get_server_errors(&client);
    std::string config = read_server_file(&client, "config.ini");
    EXPECT_NE(config.find("name                           = Tester\n"), std::string::npos) << config;
    EXPECT_NE(config.find("mouse_sensitivity              = 5.000000\n"), std::string::npos) << config;
}

TEST_F(ClientE2E, ARefusalIsShownAndTheClientWaitsToBeClosed)
{
    serve({}, 98);
    ClientProcess client;
    start_client(&client, {ADDRESS});
    std::string box = get_language_string(74);
    box += ": ";
    box += get_language_string(98);
    ASSERT_NE(wait_for_errors(&client, box, STARTUP_MS), std::string::npos) << get_server_errors(&client);
    EXPECT_EQ(wait_for_server_exit(&client, 1500), -1) << "the loading screen stays";
    signal_server(&client, SIGTERM);
    EXPECT_EQ(wait_for_server_exit(&client, STARTUP_MS), 0);
    EXPECT_FALSE(has_sanitizer_report(get_server_errors(&client)));
}

std::vector<Packet> with_state(std::vector<Packet> packets, uint8_t receiver = 0)
{
    packets.push_back(make_state_data(receiver));
    return packets;
}

TEST_F(ClientE2E, AHostileServerEndsTheClientWithAMessage)
{
    std::vector<uint8_t> garbage(3000, 0x5A);
    std::vector<uint8_t> not_a_map = compress_map(std::vector<uint8_t>(5000, 7));
    struct Case {
        const char* what;
        std::vector<Packet> script;
        int text;
    } cases[] = {
        {"a stream that does not inflate", with_state(make_map_transfer(garbage)), 88},
        {"a stream that is not a map", with_state(make_map_transfer(not_a_map)), 88},
        {"a MapStart of size 0", with_state({make_map_start(0)}), 88},
        {"a MapStart over the buffer", with_state({make_map_start(16 * 1024 * 1024 + 1)}), 88},
        {"more bytes than announced", with_state({make_map_start(100), make_map_chunk(garbage.data(), 1023)}), 88},
        {"a receiver outside the slots", with_state(make_map_transfer(get_small_compressed_map()), 40), 77},
    };
    for (const Case& c : cases) {
        stop_fake_server(&server);
        serve(c.script);
        ClientProcess client;
        EXPECT_EQ(run_to_exit(&client, {ADDRESS}), 1) << c.what;
        std::string errors = get_server_errors(&client);
        EXPECT_NE(errors.find(fatal_text(c.text)), std::string::npos) << c.what << "\n" << errors;
        EXPECT_FALSE(has_sanitizer_report(errors)) << c.what << "\n" << errors;
    }
}

TEST_F(ClientE2E, AChunkBeforeAnyMapStartIsDropped)
{
    std::vector<uint8_t> bytes(500, 1);
    std::vector<Packet> script{make_map_chunk(bytes.data(), bytes.size())};
    for (const Packet& p : make_join_script(3))
        script.push_back(p);
    serve(script);
    ClientProcess client;
    start_client(&client, {ADDRESS});
    EXPECT_NE(wait_for_errors(&client, "screen 2\n", STARTUP_MS), std::string::npos) << get_server_errors(&client);
    signal_server(&client, SIGTERM);
    EXPECT_EQ(wait_for_server_exit(&client, STARTUP_MS), 0);
}

} // namespace
