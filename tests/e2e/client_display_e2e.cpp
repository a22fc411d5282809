// The client on a real (virtual) display, where its message boxes are
// shown and wait for the player.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "client/game/fatal_exit.h"
#include "shared/language_text_names.h"
#include "shared/net_host.h"
#include "tests/e2e/client_e2e_helpers.h"
#include "tests/support/fake_game_server.h"
#include "tests/support/x_session.h"

namespace {

// The processes the main thread of pid started.
std::vector<pid_t> get_child_processes(pid_t pid)
{
    std::ifstream list("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    std::vector<pid_t> children;
    for (pid_t child; list >> child;)
        children.push_back(child);
    return children;
}

// False once pid has ended (a zombie has ended too), waiting up to timeout_ms.
bool is_process_alive(pid_t pid, int timeout_ms)
{
    for (int waited = 0;; waited += 20) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string number, name, state;
        if (!(stat >> number >> name >> state) || state == "Z")
            return false;
        if (waited >= timeout_ms)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

class ClientDisplayE2E : public ::testing::Test {
protected:
    FakeGameServer server;
    XSession display;

    void SetUp() override
    {
        prepare_client_e2e();
        ASSERT_EQ(start_x_session(&display, 800, 600), 0) << "Xvfb (installed by scripts/setup) did not start";
        setenv("DISPLAY", get_x_display_name(&display).c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
    }
    void TearDown() override
    {
        stop_fake_server(&server);
        stop_x_session(&display);
        free_language();
    }
};

// A fatal box from a hostile server waits for the player, but a plain kill
// or an interrupt still ends the client, with its fatal status.
TEST_F(ClientDisplayE2E, StopSignalsEndTheClientWhileAFatalBoxIsUp)
{
    std::vector<uint8_t> garbage(3000, 0x5A);
    std::vector<Packet> script = make_map_transfer(garbage);
    script.push_back(make_state_data(0));
    FakeServerOptions options;
    options.port = GAME_PORT;
    options.script = script;
    ASSERT_EQ(start_fake_server(&server, options), 0);
    for (int stop : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(stop);
        ClientProcess client;
        start_client(&client, {ADDRESS});
        ASSERT_NE(wait_for_errors(&client, fatal_text(TEXT_MAP_DAMAGED), CLIENT_E2E_MS), std::string::npos)
            << get_server_errors(&client);
        EXPECT_EQ(wait_for_server_exit(&client, 1000), -1) << "the box waits for the player";
        // The box may live in a process of its own, which must end too.
        std::vector<pid_t> box = get_child_processes(client.pid);
        signal_server(&client, stop);
        EXPECT_EQ(wait_for_server_exit(&client, CLIENT_E2E_MS), EXIT_FATAL) << get_server_errors(&client);
        for (pid_t p : box)
            if (is_process_alive(p, CLIENT_E2E_MS)) {
                ADD_FAILURE() << "the box outlived the client";
                kill(p, SIGKILL);
            }
    }
}

} // namespace
