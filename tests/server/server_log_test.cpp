/*
 * Logs through a real file in a temporary folder and compares its exact bytes, covering length
 * limits, control characters, console output and a closed log. SetUp fills in the path and the
 * logging switch before open_log, which needs them.
 */
#include "server/server_log.h"

#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct LogTest : testing::Test {
    TempFolder folder;

    void SetUp() override
    {
        snprintf(server_config.log_path, sizeof server_config.log_path, "%s/server.log", folder.path.c_str());
        server_config.logging = 1;
        log_handle = open_log();
        ASSERT_EQ(log_file.state, LOG_OPEN);
    }
    void TearDown() override
    {
        close_log();
        log_handle = nullptr;
        server_config = ServerConfig{};
    }
    std::string read_log() { return read_text_file(folder.path + "/server.log"); }
};

TEST_F(LogTest, LongTextsAreCutOrLeftOut)
{
    struct Case {
        size_t length;
        size_t logged; // characters of the text in the line; 0 for no line
    } cases[] = {{1015, 1015}, {1016, 1015}, {1018, 1015}, {1019, 0}};
    for (const Case& c : cases) {
        size_t before = read_log().size();
        log_info(log_handle, std::string(c.length, 'x').c_str());
        std::string added = read_log().substr(before);
        if (c.logged == 0)
            EXPECT_EQ(added, "") << c.length;
        else
            EXPECT_EQ(added, "[INFO] " + std::string(c.logged, 'x') + "\n") << c.length;
    }
}

TEST_F(LogTest, TextIsNoFormatAndForgesNoLine)
{
    log_info(log_handle, "%n%s%x 100%");
    // Each control byte becomes one question mark, so \r\n gives two and no second line starts.
    log_info(log_handle, "a\r\nb\x1b[2J");
    // Each line is in the file as soon as it was logged.
    EXPECT_EQ(read_log(), "[INFO] %n%s%x 100%\n[INFO] a??b?[2J\n");
}

TEST_F(LogTest, PrintAndLogPrintsBetweenBlankLinesAndLogsOnlyWhenLoggingIsOne)
{
    testing::internal::CaptureStdout();
    print_and_log("one\x07");
    print_reply("reply only");
    // The log stays open here, so the switch alone keeps "two" out of the file.
    server_config.logging = 0;
    print_and_log("two");
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, "\none?\n\nreply only\n\ntwo\n");
    EXPECT_EQ(read_log(), "[INFO] one?\n");
}

TEST_F(LogTest, NothingIsWrittenOnceClosed)
{
    close_log();
    EXPECT_EQ(log_file.state, LOG_CLOSED);
    // The handle is the one from before the close, and using it must do nothing. TearDown closes
    // the log a second time.
    log_info(log_handle, "late");
    log_info(nullptr, "none");
    EXPECT_EQ(read_log(), "");
}

} // namespace
