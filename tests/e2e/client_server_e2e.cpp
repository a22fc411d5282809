// The client program against the real server program on this machine.
#include <signal.h>

#include "tests/e2e/client_e2e_helpers.h"

namespace {

// The fixture starts no server of its own: a test calls start_server, which lets it choose the ban
// list first, and ends with quit_server, which also checks the exit status and the freed port.
// TearDown only frees the language texts.
class ClientServerE2E : public ::testing::Test {
protected:
    ServerProcess server;

    void SetUp() override { prepare_client_e2e(); }
    void TearDown() override { free_language(); }

    void start_server(const std::string& ban_list = "")
    {
        // The folder has to exist before the ban list goes into it, and the list is written before
        // the start so that it is in place for the first connection.
        ASSERT_EQ(make_server_folder(&server), 0);
        if (!ban_list.empty())
            write_server_file(&server, "banlist.txt", ban_list);
        ASSERT_NE(start_and_wait_until_running(&server), std::string::npos) << get_server_output(&server);
    }
};

TEST_F(ClientServerE2E, AClientLoadsTheServersMapAndLeavesItsSlotFree)
{
    start_server();
    ClientProcess client;
    start_client(&client, {ADDRESS});
    ASSERT_NE(wait_for_errors(&client, "screen 2\n", CLIENT_E2E_MS), std::string::npos) << get_server_errors(&client);
    EXPECT_EQ(get_screen_path(&client), "0 1 2");
    // Taken before the signal, so the search below finds only a leave message printed after it.
    size_t from = get_server_output(&server).size();
    signal_server(&client, SIGTERM);
    EXPECT_EQ(wait_for_server_exit(&client, CLIENT_E2E_MS), 0);
    EXPECT_NE(wait_for_output(&server, message_of(TEXT_SLOT_LEFT, 0), E2E_EXIT_MS, from), std::string::npos)
        << get_server_output(&server);
    EXPECT_FALSE(has_sanitizer_report(get_server_errors(&client))) << get_server_errors(&client);

    // The slot is free again: the next client takes it.
    ClientProcess next;
    // Started only after the server reported the first client's leaving.
    start_client(&next, {ADDRESS});
    EXPECT_NE(wait_for_errors(&next, "screen 2\n", CLIENT_E2E_MS), std::string::npos) << get_server_errors(&next);
    signal_server(&next, SIGTERM);
    EXPECT_EQ(wait_for_server_exit(&next, CLIENT_E2E_MS), 0);
    quit_server(&server);
}

TEST_F(ClientServerE2E, ABannedAddressSeesTheRefusal)
{
    start_server("127.0.0.1\n");
    ClientProcess client;
    expect_refusal_shown(&client, TEXT_REFUSAL_BANNED);
    quit_server(&server);
}

} // namespace
