/*
 * Drives the server console from both ends: bytes written to a pipe and read one poll at a time,
 * and whole lines handed straight to run_console_line. A polled line gathers in the global
 * console_line until a return runs it, while results show in return codes, captured output and the
 * shared player, fog and map settings. The fixture puts console_line, players, server_config and
 * last_second back to known values before each test, since they are globals that a previous test
 * may have changed.
 */
#include "server/console_commands.h"

#include "engine/platform/console.h"
#include "shared/player.h"
#include "server/server_config.h"
#include "server/server_state.h"
#include "shared/language.h"
#include "tests/support/console_pipe.h"
#include "tests/support/server_process.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct ConsoleTest : testing::Test {
    TempFolder folder;
    ConsolePipe input;

    void SetUp() override
    {
        console_line[0] = '\0';
        for (Player& player : players)
            player = Player{};
        server_config = ServerConfig{};
        // Time is a fixed number here, so a map change due ten seconds later must read exactly
        // 1010.
        last_second = 1000;
    }
    // Types the keys one poll at a time; the result of the last poll.
    int type(const std::string& keys)
    {
        input.write_bytes(keys);
        int result = 0;
        // Each poll overwrites the result, so the -1 of a quit is seen only when the return is the
        // last key.
        while (console_key_waiting())
            result = poll_console();
        return result;
    }
};

TEST_F(ConsoleTest, LineEditingShowsTheLineOnlyAfterABackspace)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(type("quit"), 0);
    EXPECT_EQ(type("\x7f"), 0);
    std::string shown = testing::internal::GetCapturedStdout();
    // The four typed letters print nothing; the backspace then prints a newline and the three that
    // remain.
    EXPECT_EQ(shown, "\nqui");
    // The NUL is built by length because a literal starting with it would convert to an empty
    // string.
    EXPECT_EQ(type(std::string(1, '\0') + "\r"), 0);
    EXPECT_STREQ(console_line, "");
    EXPECT_EQ(type("\r"), 0); // an empty line does nothing
    EXPECT_EQ(type("quit\r"), -1);
    EXPECT_STREQ(console_line, "quit"); // quit leaves the line as it was
}

TEST_F(ConsoleTest, TheLineHoldsAtMost63Characters)
{
    // Seven of the 70 keys find no room and are dropped, leaving the line terminated after 63.
    type(std::string(70, 'k'));
    EXPECT_EQ(std::string(console_line), std::string(63, 'k'));
}

TEST_F(ConsoleTest, NumberedFormsMatchOnlyConnectedSlots)
{
    // Only slots 3 and 31 are connected when a line runs. Numbers may be hexadecimal (0x1f is 31)
    // or have leading zeros, the space before them may be missing, and text after them is ignored;
    // quit accepts nothing after it.
    struct Case {
        const char* line;
        ConsoleCommand command;
    } cases[] = {
        {"kick 40", CONSOLE_NO_COMMAND},   {"kick -1", CONSOLE_NO_COMMAND}, {"kick 5", CONSOLE_NO_COMMAND},
        {"kick 0x1f", CONSOLE_KICK},       {"kick 3 and more", CONSOLE_KICK}, {"kick 03", CONSOLE_KICK},
        {"kick3", CONSOLE_KICK},           {"kick 4294967299", CONSOLE_NO_COMMAND}, // would wrap round to 3
        {"ban 3", CONSOLE_BAN},            {"ban 32", CONSOLE_NO_COMMAND},
        {"admin 31", CONSOLE_ADMIN},       {"admin x", CONSOLE_NO_COMMAND},
        {"quit", CONSOLE_QUIT},            {"exit", CONSOLE_QUIT},        {"quit now", CONSOLE_NO_COMMAND},
        {"map", CONSOLE_NO_COMMAND},       {"fog 1 2", CONSOLE_NO_COMMAND}, {"hello", CONSOLE_NO_COMMAND},
    };
    testing::internal::CaptureStdout();
    int messages = 0;
    for (const Case& c : cases) {
        // A kick or ban frees the slot, so both are occupied again each time.
        players[3].connected = 1;
        players[31].connected = 1;
        EXPECT_EQ(run_console_line(c.line), c.command) << c.line;
        // The comparison adds 1 for each line but the two quits, so 18 lines give 16 messages.
        messages += c.command != CONSOLE_QUIT;
    }
    // One message (empty without a language file) for each line: the reply
    // (text 35) to one that matched nothing, the notice of a kick, a ban or
    // new rights; none for quit.
    std::string replies;
    for (int i = 0; i < messages; i++)
        replies += "\n\n";
    EXPECT_EQ(testing::internal::GetCapturedStdout(), replies);
}

TEST_F(ConsoleTest, FogTakesTheLowBytes)
{
    // With real texts the replies differ by their numbers; empty ones would all compare equal.
    load_test_language();
    testing::internal::CaptureStdout();
    // The colour is typed red first but stored in reverse, so the first number lands in index 2.
    EXPECT_EQ(run_console_line("fog 255 0 0"), CONSOLE_FOG);
    EXPECT_EQ(server_fog_color[0], 0);
    EXPECT_EQ(server_fog_color[1], 0);
    EXPECT_EQ(server_fog_color[2], 255);
    // 0x101 is 257 and keeps 1, -1 keeps 255, and 010 is octal for 8.
    EXPECT_EQ(run_console_line("fog 0x101 -1 010"), CONSOLE_FOG);
    EXPECT_EQ(server_fog_color[0], 8);
    EXPECT_EQ(server_fog_color[1], 255);
    EXPECT_EQ(server_fog_color[2], 1);
    // The reply shows what was applied.
    EXPECT_EQ(run_console_line("fog 0x1ff 010 -1"), CONSOLE_FOG);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              as_message(get_language_string(TEXT_FOG_SET, 255, 0, 0)) + as_message(get_language_string(TEXT_FOG_SET, 1, 255, 8)) +
                  as_message(get_language_string(TEXT_FOG_SET, 255, 8, 255)));
    // Proves that the test text prints its numbers, without which the comparison above could not
    // tell 255 from 511.
    EXPECT_NE(as_message(get_language_string(TEXT_FOG_SET, 255, 8, 255)), as_message(get_language_string(TEXT_FOG_SET, 511, 8, -1)));
    free_language();
}

TEST_F(ConsoleTest, MapChangeNeedsAFileAndWaitsTenSeconds)
{
    write_text_file("vxl/foo.vxl", "any content: it is checked when it is loaded");
    snprintf(server_config.map_name, sizeof server_config.map_name, "gen");
    testing::internal::CaptureStdout();
    // The result names the command that was recognised, not its success: a missing file still
    // gives CONSOLE_MAP but leaves name and time alone.
    EXPECT_EQ(run_console_line("map nosuch"), CONSOLE_MAP);
    EXPECT_STREQ(server_config.map_name, "gen");
    EXPECT_EQ(server_config.map_change_time, 0);
    EXPECT_EQ(run_console_line("map foo"), CONSOLE_MAP);
    EXPECT_STREQ(server_config.map_name, "foo");
    EXPECT_EQ(server_config.map_change_time, 1010);
    last_second = 1004;
    // A reset keeps the map and starts the wait afresh: 1004 + 10 replaces the pending 1010.
    EXPECT_EQ(run_console_line("map reset"), CONSOLE_MAP);
    testing::internal::GetCapturedStdout();
    EXPECT_STREQ(server_config.map_name, "foo");
    EXPECT_EQ(server_config.map_change_time, 1014);
}

} // namespace
