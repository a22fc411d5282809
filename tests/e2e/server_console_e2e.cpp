// The operator console of the real server program: commands from a pipe,
// the map change they start, and keys typed on a terminal.
#include "tests/e2e/e2e_helpers.h"

#include "engine/map/voxel_storage.h"
#include "tests/support/bot_map.h"
#include "tests/support/test_maps.h"

#include <csignal>
#include <cstdio>
#include <filesystem>

#include <termios.h>

namespace {

using Clock = std::chrono::steady_clock;

// Runs the real server in a folder of its own and drives it from outside, through its input, its
// printed output, its log file and a bot on the game port. SetUp only prepares the folder, so a
// test can add files or send no bot at all before it starts the server itself. The server and the
// bot are shared by the helpers below, which read the log and wait for messages. A test that reads
// the log for completeness stops the server first.
struct ServerConsoleTest : testing::Test {
    ServerProcess server;
    BotClient bot;

    void SetUp() override
    {
        load_test_language();
        ASSERT_EQ(enet_initialize(), 0);
        ASSERT_EQ(make_server_folder(&server), 0);
        write_server_file(&server, "vxl/foo.vxl", make_slab_map(10, 12, 0x336699));
        // The folder "." puts the log beside the settings, where log() looks for it.
        write_server_file(&server, "server_config.ini",
                          "[server]\nmap = foo\nlogging = 1\nlogfolder = .\nlogfilename = server.log\n");
    }
    void TearDown() override
    {
        // The bot goes first, since its connection lives on ENet. Tests that never connect it pass
        // through here too.
        bot_close(&bot);
        enet_deinitialize();
    }
    std::string log() { return read_server_file(&server, "server.log"); }
    const BotMessage* wait_for_bot_message(int id)
    {
        // Waits up to five seconds; a negative index means the message did not come and gives
        // nullptr. The pointer leads into bot.received, so use it before the bot takes in more
        // messages.
        int at = bot_wait_for_message(&bot, id, 5000);
        return at < 0 ? nullptr : &bot.received[(size_t)at];
    }
};

TEST_F(ServerConsoleTest, CommandsReplyAndReachEveryConnectedPeer)
{
    ASSERT_NE(start_and_wait_until_running(&server), std::string::npos);
    ASSERT_EQ(bot_connect(&bot, "127.0.0.1", E2E_GAME_PORT), 0);
    // The server counts the peer as connected once the bot's answer to the
    // handshake arrived.
    bot_service(&bot, 500);
    // Marks where the output ends now, so the wait below counts replies to these commands and
    // nothing printed during start-up.
    size_t from = get_server_output(&server).size();
    // Numbers that fit no player get the same reply as a word that is no command at all.
    send_server_input(&server, "kick 40\nkick -1\nkick 5\nadmin 9\nhello\n");
    // The five replies are searched as one joined string, so a missing one or other text in
    // between fails the test.
    ASSERT_NE(wait_for_output(&server, message_of(TEXT_NOT_A_COMMAND) + message_of(TEXT_NOT_A_COMMAND) + message_of(TEXT_NOT_A_COMMAND) + message_of(TEXT_NOT_A_COMMAND) +
                                           message_of(TEXT_NOT_A_COMMAND), 5000, from),
              std::string::npos);

    send_server_input(&server, "fog 255 0 0\n");
    // An ENet client has to be serviced to receive and to keep its connection, hence the wait that
    // takes the bot along.
    EXPECT_NE(wait_for_output_serving(&server, &bot, message_of(TEXT_FOG_SET, 255, 0, 0), 5000), std::string::npos);
    const BotMessage* fog = wait_for_bot_message(MSG_FOG_COLOR);
    ASSERT_NE(fog, nullptr);
    ASSERT_EQ(fog->bytes.size(), 5u);
    // The colour comes after two leading bytes in the reverse of the typed order: "fog 255 0 0"
    // arrives as 0, 0, 255.
    EXPECT_EQ(fog->bytes[2], 0);
    EXPECT_EQ(fog->bytes[3], 0);
    EXPECT_EQ(fog->bytes[4], 255);

    // A name without a file is turned down at once; no change is started for it.
    send_server_input(&server, "map nosuch\n");
    EXPECT_NE(wait_for_output_serving(&server, &bot, message_of(TEXT_NO_SUCH_MAP), 5000), std::string::npos);
    send_server_input(&server, "map foo\n");
    EXPECT_NE(wait_for_output_serving(&server, &bot, message_of(TEXT_MAP_CHANGE, "foo", 10), 5000), std::string::npos);
    Clock::time_point accepted = Clock::now();
    const BotMessage* notice = wait_for_bot_message(MSG_MAP_CHANGE_NOTICE);
    ASSERT_NE(notice, nullptr);
    // The third byte is compared with itself and so left open. The other six are fixed: two
    // numbers, the second being the ten seconds also printed, and the name with its closing zero.
    EXPECT_EQ(notice->bytes, (std::vector<uint8_t>{30, 10, notice->bytes[2], 'f', 'o', 'o', 0}));

    // The change itself comes with the once-per-second step ten seconds on.
    EXPECT_NE(wait_for_output_serving(&server, &bot, message_of(TEXT_MAP_CHANGED), 20000), std::string::npos);
    // Not a full ten, because the clock starts after the reply was seen and the change falls on a
    // one-second step.
    EXPECT_GT(std::chrono::duration<double>(Clock::now() - accepted).count(), 8.0);
    quit_server(&server);

    std::string logged = log();
    EXPECT_NE(logged.find("[INFO] " + language_text(TEXT_MAP_CHANGED) + "\n"), std::string::npos);
    // Replies to typed commands stay on the console, while the finished change, checked above, is
    // logged as well.
    for (int reply : {TEXT_NOT_A_COMMAND, TEXT_NO_SUCH_MAP, TEXT_FOG_SET, TEXT_MAP_CHANGE})
        EXPECT_EQ(logged.find(language_text(reply, "foo", 10)), std::string::npos) << reply;
}

TEST_F(ServerConsoleTest, BadMapFileAtTheChangeKeepsTheRunningMapAndRetriesEverySecond)
{
    ASSERT_NE(start_and_wait_until_running(&server), std::string::npos);
    send_server_input(&server, "map foo\n");
    ASSERT_NE(wait_for_output(&server, message_of(TEXT_MAP_CHANGE, "foo", 10), 5000), std::string::npos);
    // Removed after the command was accepted, so the failure shows that the file is opened anew
    // when the change falls due.
    std::filesystem::remove(server.folder + "/vxl/foo.vxl");
    size_t first = wait_for_output(&server, message_of(TEXT_MAP_FILE_FAILED), 20000);
    ASSERT_NE(first, std::string::npos);
    // From here the file opens but its contents are no map, which gives a failure with a reason to
    // report.
    write_server_file(&server, "vxl/foo.vxl", "no map at all");
    // Polls for at most ten seconds (100 times 100 ms). The failure for the missing file counts as
    // one of the four, so about three more seconds of retries are enough.
    for (int i = 0; i < 100 && count_occurrences(get_server_output(&server), message_of(TEXT_MAP_FILE_FAILED)) < 4; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_GE(count_occurrences(get_server_output(&server), message_of(TEXT_MAP_FILE_FAILED)), 4);
    EXPECT_EQ(get_server_output(&server).find(message_of(TEXT_MAP_CHANGED)), std::string::npos);
    // Why is said once for the change, not every second.
    const std::string refused = "vxl/foo.vxl is refused: map data holds a malformed column";
    EXPECT_EQ(count_occurrences(get_server_errors(&server), refused), 1) << get_server_errors(&server);
    EXPECT_EQ(count_occurrences(log(), "[INFO] " + refused + "\n"), 1) << log();

    // The change stays due, so a good file is taken at the next second.
    write_server_file(&server, "vxl/foo.vxl", make_slab_map(10, 12, 0x336699));
    EXPECT_NE(wait_for_output(&server, message_of(TEXT_MAP_CHANGED), 5000), std::string::npos);
    quit_server(&server);
}

// Every column 64 bytes: a valid 16 MiB map that sealing its border grows
// past what a client takes.
TEST_F(ServerConsoleTest, AMapThatOutgrowsWhatAClientTakesKeepsTheRunningMap)
{
    // Layers 10 to 24 are 15 voxels, at four bytes each plus a four-byte head 64 bytes a column.
    // The map foo has three layers and stays far smaller.
    write_server_file(&server, "vxl/full.vxl", make_slab_map(10, 24, 0x336699));
    ASSERT_NE(start_and_wait_until_running(&server), std::string::npos);
    send_server_input(&server, "map full\n");
    ASSERT_NE(wait_for_output(&server, message_of(TEXT_MAP_CHANGE, "full", 10), 5000), std::string::npos);
    ASSERT_NE(wait_for_output(&server, message_of(TEXT_MAP_FILE_FAILED), 20000), std::string::npos);
    // Three failures show that a map refused for its size is retried like a broken one.
    for (int i = 0; i < 100 && count_occurrences(get_server_output(&server), message_of(TEXT_MAP_FILE_FAILED)) < 3; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_GE(count_occurrences(get_server_output(&server), message_of(TEXT_MAP_FILE_FAILED)), 3);
    EXPECT_EQ(get_server_output(&server).find(message_of(TEXT_MAP_CHANGED)), std::string::npos);
    EXPECT_EQ(count_occurrences(get_server_errors(&server), "vxl/full.vxl is refused: once its border is sealed"), 1)
        << get_server_errors(&server);

    // A newcomer still gets the running map, one a client can load.
    ASSERT_EQ(bot_connect(&bot, "127.0.0.1", E2E_GAME_PORT), 0);
    ASSERT_NE(wait_for_bot_message(MSG_STATE_DATA), nullptr);
    std::vector<uint8_t> columns;
    EXPECT_EQ(get_bot_map(&bot, &columns), 0);
    // Below half the limit it can be the small slab map, but not the full one.
    EXPECT_LT(columns.size(), (size_t)MAP_STREAM_MAX_BYTES / 2);
    quit_server(&server);
}

TEST_F(ServerConsoleTest, SigtermStopsLikeQuitAndTheLogIsComplete)
{
    ASSERT_NE(start_and_wait_until_running(&server), std::string::npos);
    // The handler has to end the program in the normal way: a process killed by the signal would
    // not report status 0.
    signal_server(&server, SIGTERM);
    EXPECT_EQ(wait_for_server_exit(&server, E2E_EXIT_MS), 0);
    // Compared whole, so a lost last line or an extra one fails. No lookup service runs here,
    // which is why the log ends with no public address.
    EXPECT_EQ(log(), "[INFO] " + language_text(TEXT_GAME_PORT_LISTENING) + "\n[INFO] " + language_text(TEXT_LOOKING_UP_ADDRESS) + "\n[INFO] " +
                         language_text(TEXT_NO_PUBLIC_ADDRESS) + "\n");
}

// The terminal's own settings, read through the test's open side.
tcflag_t get_local_flags(ServerProcess* server)
{
    termios settings;
    // Both ends of a pseudo-terminal see the same settings, and the test's end stays open, so the
    // flags can still be read after the server has exited.
    tcgetattr(server->terminal_fd, &settings);
    return settings.c_lflag;
}

// Polls every 10 ms for up to five seconds and returns false if the mode never changes.
bool wait_for_raw_mode(ServerProcess* server)
{
    for (int i = 0; i < 500; i++) {
        // Both flags must be off: with line mode gone but echo still on, the masked value is not
        // zero and the wait goes on.
        if (!(get_local_flags(server) & (ICANON | ECHO)))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST_F(ServerConsoleTest, TerminalIsRawOnlyWhileTheServerRuns)
{
    ASSERT_NE(start_and_wait_until_running(&server, true), std::string::npos) << get_server_output(&server);
    // Keys sent earlier would be echoed by the terminal itself and turn up in the output searched
    // below.
    ASSERT_TRUE(wait_for_raw_mode(&server));
    // Signal keys stay with the terminal, which the Ctrl-C test relies on.
    EXPECT_TRUE(get_local_flags(&server) & ISIG);
    size_t from = get_server_output(&server).size();
    send_server_input(&server, "quit");
    // The byte a Backspace key sends. It takes the "t" away, so the server shows "qui" as the
    // line.
    send_server_input(&server, "\x7f");
    ASSERT_NE(wait_for_output(&server, "\nqui", 5000, from), std::string::npos);
    // Up arrow, then Enter. The line handed in is "qui", which is no command, so the server keeps
    // running.
    send_server_input(&server, "\x1b[A\r");
    ASSERT_NE(wait_for_output(&server, language_text(TEXT_NOT_A_COMMAND), 5000, from), std::string::npos);
    send_server_input(&server, "quit\r");
    EXPECT_EQ(wait_for_server_exit(&server, E2E_EXIT_MS), 0);
    // Nothing typed was echoed; an arrow key added nothing to the line.
    EXPECT_EQ(get_server_output(&server).find("quit", from), std::string::npos);
    EXPECT_EQ(get_server_output(&server).find("[A", from), std::string::npos);
    EXPECT_TRUE(get_local_flags(&server) & ICANON);
    EXPECT_TRUE(get_local_flags(&server) & ECHO);
}

TEST_F(ServerConsoleTest, CtrlCOnTheTerminalQuitsAndRestoresIt)
{
    ASSERT_NE(start_and_wait_until_running(&server, true), std::string::npos);
    ASSERT_TRUE(wait_for_raw_mode(&server));
    // With ISIG still set the terminal turns this byte into SIGINT. Status 0 shows that the server
    // shut down by itself and so had the chance to put the terminal back.
    send_server_input(&server, "\x03");
    EXPECT_EQ(wait_for_server_exit(&server, E2E_EXIT_MS), 0);
    EXPECT_TRUE(get_local_flags(&server) & ICANON);
    EXPECT_TRUE(get_local_flags(&server) & ECHO);
}

} // namespace
