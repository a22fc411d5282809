/*
 * Writes small server_config.ini files, has load_server_config read them and checks what the
 * server gets to see. Results show in two places: globals that a load fills, such as
 * capture_limit, the fog color and the team names, and read_config_number and read_config_text,
 * which answer by setting id. The fixture's load() writes the file before reading it, and TearDown
 * frees the parsed dictionary and empties server_config for the next test.
 */
#include "server/server_config.h"

#include "engine/platform/system.h"
#include "shared/settings_file.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <iniparser.h>

#include <climits>
#include <cstring>
#include <string>

namespace {

struct ConfigTest : testing::Test {
    TempFolder folder;

    void load(const std::string& lines)
    {
        write_text_file("server_config.ini", "[server]\n" + lines);
        load_server_config();
    }
    void TearDown() override
    {
        // Without a file there is no dictionary to free. The struct is emptied after the free, so
        // no stale pointer stays behind; capture_limit, the fog color and teams are separate
        // globals and keep what the last load gave them.
        if (server_config.dictionary)
            iniparser_freedict(server_config.dictionary);
        server_config = ServerConfig{};
    }
};

TEST_F(ConfigTest, MissingFileGivesEveryDefault)
{
    testing::internal::CaptureStderr();
    load_server_config();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "no file is the normal case";
    EXPECT_EQ(server_config.dictionary, nullptr);
    EXPECT_EQ(server_config.language, 0);
    EXPECT_EQ(server_config.interactive, 0);
    EXPECT_EQ(server_config.logging, 0);
    EXPECT_EQ(capture_limit, 3);
    EXPECT_EQ(server_fog_color[0], 127);
    EXPECT_EQ(server_fog_color[1], 127);
    EXPECT_EQ(server_fog_color[2], 127);
    EXPECT_STREQ(teams[0].name, "Team 1");
    EXPECT_STREQ(teams[1].name, "Team 2");
    EXPECT_EQ(teams[0].color[0], 196);
    EXPECT_EQ(teams[0].color[2], 0);
    EXPECT_EQ(teams[1].color[1], 196);
    EXPECT_EQ(read_config_number(CONFIG_PLAYERS), 32);
    EXPECT_EQ(read_config_number(CONFIG_REGISTER), 0);
    char text[CONFIG_PATH_SIZE];
    read_config_text(CONFIG_MAP, text, sizeof text);
    EXPECT_STREQ(text, "gen");
    read_config_text(CONFIG_NAME, text, sizeof text);
    EXPECT_STREQ(text, "Vedude Vova");
}

// Numbers take C prefixes: 0x10 is 16 and 010 is octal 8. Each key then has its own rule: caplimit
// is held to 1 to 63, with abc ending at 1 as 0 does; players is held to 1 to 32, but -5 gives 32,
// not 1; a fog part keeps its low byte (300 - 256 = 44); language and register pass unchanged.
TEST_F(ConfigTest, NumbersFollowTheirKeysRules)
{
    struct Case {
        const char* key;
        const char* value;
        int id;
        int32_t expected;
    } cases[] = {
        {"caplimit", "0", CONFIG_CAPTURE_LIMIT, 1},
        {"caplimit", "64", CONFIG_CAPTURE_LIMIT, 63},
        {"caplimit", "0x10", CONFIG_CAPTURE_LIMIT, 16},
        {"caplimit", "abc", CONFIG_CAPTURE_LIMIT, 1},
        {"bfog", "300", CONFIG_BLUE_FOG, 44},
        {"gfog", "0x10", CONFIG_GREEN_FOG, 16},
        {"rfog", "010", CONFIG_RED_FOG, 8},
        {"players", "0", CONFIG_PLAYERS, 1},
        {"players", "12", CONFIG_PLAYERS, 12},
        {"players", "40", CONFIG_PLAYERS, 32},
        {"players", "-5", CONFIG_PLAYERS, 32},
        {"language", "256", CONFIG_LANGUAGE, 256},
        {"register", "7", CONFIG_REGISTER, 7},
    };
    for (const Case& c : cases) {
        load(std::string(c.key) + " = " + c.value + "\n");
        EXPECT_EQ(read_config_number(c.id), c.expected) << c.key << " = " << c.value;
    }
    // The loop asked by id; this load checks the globals, which follow the same rules. The fog
    // array runs blue, green, red.
    load("bfog = 300\ngfog = 0x10\nrfog = 010\ncaplimit = 0x10\n");
    EXPECT_EQ(server_fog_color[0], 44);
    EXPECT_EQ(server_fog_color[1], 16);
    EXPECT_EQ(server_fog_color[2], 8);
    EXPECT_EQ(capture_limit, 16);
}

TEST_F(ConfigTest, TextsAreCutToTheirLimitsAndReportTheirLength)
{
    load("team1name = ABCDEFGHIJKLMNOP\nname = " + std::string(40, 'n') + "\ngamemode = CTF\n");
    EXPECT_STREQ(teams[0].name, "ABCDEFGHI");
    char text[CONFIG_PATH_SIZE];
    // The return value is the full length, 40, while the 32-byte buffer holds 31 characters and
    // the terminator, so a caller can tell that the text was cut.
    EXPECT_EQ(read_config_text(CONFIG_NAME, text, 32), 40u);
    EXPECT_EQ(std::string(text), std::string(31, 'n'));
    read_config_text(CONFIG_GAME_MODE, text, 16);
    EXPECT_STREQ(text, "CTF");
    load("map = " + std::string(300, 'm') + "\n");
    EXPECT_EQ(read_config_text(CONFIG_MAP, text, sizeof text), 300u);
    EXPECT_EQ(strlen(text), CONFIG_PATH_SIZE - 1);
}

TEST_F(ConfigTest, AnOverLongLineIsSkippedAndTheOtherSettingsHold)
{
    struct Case {
        std::string long_line;
        // The line the warning names, with [server] as 1 and players as 2. The joined pair covers
        // 3 and 4 and is reported by its last line.
        int line;
    } cases[] = {
        {"; " + std::string(2000, 'x'), 3},
        {"name = " + std::string(SETTINGS_LINE_LIMIT - 6, 'n'), 3}, // one past the limit
        // A backslash joins lines; together they are too long.
        {"name = " + std::string(600, 'a') + "\\\n" + std::string(600, 'b'), 4},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        load("players = 4\n" + c.long_line + "\ncaplimit = 7\n");
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(read_config_number(CONFIG_PLAYERS), 4) << said;
        EXPECT_EQ(capture_limit, 7) << said;
        EXPECT_NE(said.find("server_config.ini: line " + std::to_string(c.line) + " is longer than"),
                  std::string::npos) << said;
    }
    testing::internal::CaptureStderr();
    // The part before the value has 7 characters, so this line is exactly SETTINGS_LINE_LIMIT long
    // and draws no warning.
    load("players = 5\nname = " + std::string(SETTINGS_LINE_LIMIT - 7, 'n') + "\n"); // just fits
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    char name[CONFIG_PATH_SIZE];
    EXPECT_EQ(read_config_text(CONFIG_NAME, name, sizeof name), (size_t)SETTINGS_LINE_LIMIT - 7);
    EXPECT_EQ(read_config_number(CONFIG_PLAYERS), 5);
}

TEST_F(ConfigTest, LogPathJoinsAnExistingFolderAndTheFileName)
{
    std::string dir = folder.path + "/logs";
    // The log folder must exist already or logging is turned off; the file put in it sees to that.
    write_text_file(dir + "/keep", "");
    for (const std::string& given : {dir, dir + "/"}) {
        load("logging = 1\nlogfolder = " + given + "\nlogfilename = a.txt\n");
        EXPECT_EQ(server_config.logging, 1);
        EXPECT_EQ(std::string(server_config.log_path), dir + "/a.txt") << given;
    }
    load("logging = 1\n");
    char program_folder[PATH_MAX];
    ASSERT_EQ(get_program_folder(program_folder, sizeof program_folder), 0);
    EXPECT_EQ(std::string(server_config.log_path), std::string(program_folder) + "/kmr_server_log.txt");
}

TEST_F(ConfigTest, LoggingStaysOffUnlessExactlyOneWithARealFolder)
{
    write_text_file("plain", "not a folder");
    struct Case {
        std::string lines;
        const char* why;
    } cases[] = {
        {"logging = 2\nlogfolder = .\n", "only 1 turns it on"},
        {"logging = 1\nlogfolder = ./missing\n", "a folder that does not exist"},
        {"logging = 1\nlogfolder = plain\n", "a file is no folder"},
        {"logging = 1\nlogfolder = .\nlogfilename = " + std::string(300, 'f') + "\n", "a path too long"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        load(c.lines);
        std::string warning = testing::internal::GetCapturedStderr();
        EXPECT_NE(server_config.logging, 1) << c.why;
        EXPECT_STREQ(server_config.log_path, "") << c.why;
        // This is a prefix test: a warning is expected only where the file asked for logging with
        // 1 and was refused.
        if (c.lines.rfind("logging = 1", 0) == 0) {
            EXPECT_NE(warning.find("logging is off"), std::string::npos) << c.why;
        }
    }
}

} // namespace
