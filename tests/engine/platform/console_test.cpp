/*
 * Replaces console input with a pipe and checks the key reader and the line reader on it. Bytes
 * are written first and read afterwards, and closing the writer stands for the end of input. Both
 * readers draw on the same input, so what one leaves is there for the other.
 */
#include "engine/platform/console.h"

#include "tests/support/console_pipe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Collects keys until the reader has none to give, so the input must already be in the pipe.
std::vector<int> read_all_keys()
{
    std::vector<int> keys;
    for (int key; (key = read_console_key()) != CONSOLE_KEY_NONE;)
        keys.push_back(key);
    return keys;
}

TEST(ConsoleInput, KeysComeTranslatedAndEscapeSequencesVanish)
{
    // The literal below is split before its last c because C++ would otherwise read \x08c as one
    // hex escape.
    ConsolePipe input;
    EXPECT_EQ(console_key_waiting(), 0);
    // Up arrow, F1 (both forms), Alt+x, then the keys that count.
    input.write_bytes("a\x1b[Ab\x1bOP\x1b[11~\x1bx\r\n\x7f\x08" "c");
    EXPECT_EQ(console_key_waiting(), 1);
    EXPECT_EQ(read_all_keys(), (std::vector<int>{'a', 'b', 13, 13, 8, 8, 'c'}));
    EXPECT_EQ(console_key_waiting(), 0);
    input.close_writer();
    EXPECT_EQ(console_key_waiting(), 0);
    EXPECT_EQ(read_console_key(), CONSOLE_KEY_NONE);
}

TEST(ConsoleInput, LinesAreCutAtTheirLimitAndTheRestIsDropped)
{
    ConsolePipe input;
    input.write_bytes("short\r\n" + std::string(100, 'x') + "\n\nlast without end");
    input.close_writer();
    char line[16];
    EXPECT_EQ(read_console_line(line, sizeof line), 5);
    EXPECT_STREQ(line, "short");
    // A 16-byte buffer holds 15 characters and the NUL.
    EXPECT_EQ(read_console_line(line, sizeof line), 15);
    EXPECT_EQ(std::string(line), std::string(15, 'x'));
    // An empty line gives 0, which differs from the -1 at the end of input.
    EXPECT_EQ(read_console_line(line, sizeof line), 0);
    EXPECT_EQ(read_console_line(line, sizeof line), 15);
    EXPECT_STREQ(line, "last without en");
    EXPECT_EQ(read_console_line(line, sizeof line), -1);
}

TEST(ConsoleInput, LinesAndKeysShareOneReader)
{
    ConsolePipe input;
    input.write_bytes("answer\nquit\n");
    char line[16];
    ASSERT_EQ(read_console_line(line, sizeof line), 6);
    EXPECT_EQ(read_all_keys(), (std::vector<int>{'q', 'u', 'i', 't', 13}));
}

TEST(ConsoleInput, PauseReturnsAtOnceWithoutATerminal)
{
    ConsolePipe input;
    input.write_bytes("kept\n");
    pause_console();
    char line[16];
    EXPECT_EQ(read_console_line(line, sizeof line), 4);
}

} // namespace
