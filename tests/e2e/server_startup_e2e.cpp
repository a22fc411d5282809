// Start-up of the real server program: settings, maps, the game port, the
// console set-up and the embedding program.
#include "tests/e2e/e2e_helpers.h"

#include "engine/map/map_stream.h"
#include "engine/platform/code_page.h"
#include "shared/language_text_names.h"
#include "tests/support/bot_map.h"
#include "tests/support/fake_lookup.h"
#include "tests/support/test_maps.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

namespace {

// Starts the server with many kinds of settings, map files and console answers and checks what it
// prints, which files it leaves and the status it exits with. ENet is set up for the whole test
// because some cases let bots join and load the map. Each test makes its own servers, often one
// per table row, and a row's server is stopped before the next starts, since all use the same game
// port. What goes into the folder has to be there before the start.
struct StartupTest : testing::Test {
    void SetUp() override
    {
        load_test_language();
        ASSERT_EQ(enet_initialize(), 0);
    }
    void TearDown() override { enet_deinitialize(); }
};

// A flat map three layers thick, as a string so that it can be cut short and compared with files
// read back. Different tops give different bytes, which tells one map from another.
std::string slab_map_bytes(int top)
{
    std::vector<uint8_t> map = make_slab_map(top, top + 2, 0x336699);
    return std::string(map.begin(), map.end());
}

TEST_F(StartupTest, WithoutSettingsALandscapeIsGeneratedSavedAndServed)
{
    FakeLookup lookup;
    lookup.reply = {{0, make_lookup_reply("198.51.100.23")}};
    // Has to listen before the server starts, which looks its address up while starting.
    ASSERT_EQ(start_fake_lookup(&lookup, 80), 0);
    ServerProcess server;
    ASSERT_EQ(make_server_folder(&server), 0);
    ASSERT_NE(start_and_wait_until_running(&server), std::string::npos) << get_server_output(&server);

    std::string output = get_server_output(&server);
    size_t generating = output.find(message_of(TEXT_GENERATING_LANDSCAPE));
    size_t listening = output.find(message_of(TEXT_GAME_PORT_LISTENING));
    size_t looking = output.find(message_of(TEXT_LOOKING_UP_ADDRESS));
    size_t found = output.find(message_of(TEXT_PUBLIC_ADDRESS, 392442822u));
    EXPECT_LT(generating, listening);
    EXPECT_LT(listening, looking);
    EXPECT_LT(looking, found);
    // Needed beside the order checks: a missing text has position npos, the largest value, and
    // would pass as the last of the chain.
    EXPECT_NE(found, std::string::npos) << output;
    EXPECT_EQ(output.find(message_of(TEXT_MASTER_CONNECTING)), std::string::npos);
    EXPECT_EQ(get_server_errors(&server).find("server_config.ini"), std::string::npos)
        << "no settings file is the normal case: " << get_server_errors(&server);

    std::string saved = read_server_file(&server, "vxl/gen.vxl");
    size_t used = 0;
    EXPECT_EQ(validate_map_stream((const uint8_t*)saved.data(), saved.size(), &used), MAP_OK);
    // The map's last column ends exactly at the end of the file, with nothing left over.
    EXPECT_EQ(used, saved.size());

    EXPECT_EQ(is_udp_port_taken(E2E_GAME_PORT), 1);
    BotClient bot;
    // A printed text alone does not prove that the port answers; a bot that gets in does.
    EXPECT_EQ(bot_connect(&bot, "127.0.0.1", E2E_GAME_PORT), 0);
    bot_close(&bot);
    quit_server(&server);
}

TEST_F(StartupTest, ConfiguredMapIsLoadedWhenGoodAndGeneratedOtherwise)
{
    // A landscape is generated when the file is missing, is no map or ends too early. A map called
    // gen is loaded like any other.
    struct Case {
        const char* map;
        const char* file;     // written as vxl/<file>.vxl before the start
        std::string contents;
        bool generates;
    } cases[] = {
        {"foo", "foo", slab_map_bytes(10), false},
        {"bar", nullptr, "", true},
        {"gen", "gen", slab_map_bytes(20), false},
        {"broken", "broken", "not a map", true},
        {"short", "short", slab_map_bytes(10).substr(0, 1000), true},
    };
    for (const Case& c : cases) {
        ServerProcess server;
        ASSERT_EQ(make_server_folder(&server), 0);
        write_server_file(&server, "server_config.ini", std::string("[server]\nmap = ") + c.map + "\n");
        if (c.file)
            write_server_file(&server, std::string("vxl/") + c.file + ".vxl", c.contents);
        ASSERT_NE(start_and_wait_until_running(&server), std::string::npos) << c.map;
        std::string output = get_server_output(&server);
        EXPECT_EQ(output.find(message_of(TEXT_GENERATING_LANDSCAPE)) != std::string::npos, c.generates) << c.map;
        // A generated landscape is saved as gen.vxl. In the gen case the file exists because the
        // test wrote it.
        EXPECT_EQ(server_file_exists(&server, "vxl/gen.vxl"), c.generates || strcmp(c.map, "gen") == 0) << c.map;
        if (strcmp(c.map, "gen") == 0) {
            // Loading gen.vxl must leave it as it was, not write a new landscape over it.
            EXPECT_EQ(read_server_file(&server, "vxl/gen.vxl"), c.contents);
        }
        quit_server(&server);
    }
    // A name longer than any path counts as a map that does not open.
    ServerProcess server;
    ASSERT_EQ(make_server_folder(&server), 0);
    // The server has to treat this like the missing map above: generate a landscape and keep
    // starting.
    write_server_file(&server, "server_config.ini", "[server]\nmap = " + std::string(300, 'm') + "\n");
    ASSERT_NE(start_and_wait_until_running(&server), std::string::npos);
    EXPECT_NE(get_server_output(&server).find(message_of(TEXT_GENERATING_LANDSCAPE)), std::string::npos);
    quit_server(&server);
}

// A configured map that is there but refused is named with the reason; the
// landscape generated instead keeps the gen.vxl it replaces.
TEST_F(StartupTest, ARefusedMapFileIsNamedAndTheGenVxlItWouldLoseIsKept)
{
    // The expected text for the full map stops before the size, so the exact number of bytes is
    // left open.
    struct Case {
        const char* map;
        std::string contents;
        const char* said;
    } cases[] = {
        {"short", slab_map_bytes(10).substr(0, 1000), "vxl/short.vxl is refused: map data ends before the last column"},
        // Valid, 16 MiB, and past what a client takes once its border is sealed.
        {"full", [] {
             // slab_map_bytes makes three layers, too few for this case, so a lambda called on the
             // spot builds the thicker map.
             std::vector<uint8_t> map = make_slab_map(10, 24, 0x336699);
             return std::string(map.begin(), map.end());
         }(),
         "vxl/full.vxl is refused: once its border is sealed the map takes"},
    };
    for (const Case& c : cases) {
        ServerProcess server;
        ASSERT_EQ(make_server_folder(&server), 0);
        write_server_file(&server, "server_config.ini",
                          std::string("[server]\nmap = ") + c.map + "\nlogging = 1\nlogfolder = .\nlogfilename = s.log\n");
        write_server_file(&server, std::string("vxl/") + c.map + ".vxl", c.contents);
        const std::string somebodys_map = slab_map_bytes(20);
        // The landscape generated for the refused map is saved under this same name, so somebody's
        // file is in its way.
        write_server_file(&server, "vxl/gen.vxl", somebodys_map);
        ASSERT_NE(start_and_wait_until_running(&server), std::string::npos) << c.map;
        EXPECT_NE(get_server_output(&server).find(message_of(TEXT_GENERATING_LANDSCAPE)), std::string::npos) << c.map;
        std::string errors = get_server_errors(&server);
        EXPECT_NE(errors.find(c.said), std::string::npos) << errors;
        EXPECT_NE(errors.find("vxl/gen.vxl is kept as vxl/gen.vxl.old"), std::string::npos) << errors;
        // The reason goes to the log as well as to the error output.
        EXPECT_NE(read_server_file(&server, "s.log").find(std::string("[INFO] ") + c.said), std::string::npos);
        // Both halves matter: the old file lives on byte for byte, and gen.vxl now holds something
        // else.
        EXPECT_EQ(read_server_file(&server, "vxl/gen.vxl.old"), somebodys_map);
        EXPECT_NE(read_server_file(&server, "vxl/gen.vxl"), somebodys_map);
        BotClient bot;
        ASSERT_EQ(bot_connect(&bot, "127.0.0.1", E2E_GAME_PORT), 0);
        // The bot's map is taken once the state data has come, and a whole map needs longer than
        // the usual five seconds.
        EXPECT_GE(bot_wait_for_message(&bot, MSG_STATE_DATA, 20000), 0);
        std::vector<uint8_t> columns;
        EXPECT_EQ(get_bot_map(&bot, &columns), 0) << c.map << ": every client can load the map served";
        bot_close(&bot);
        quit_server(&server);
    }
}

TEST_F(StartupTest, LanguageSettingPicksTheFileByItsLowByte)
{
    // Of 256 the low byte is 0, which is English. 6 names no language and falls back to English. 1
    // is German, whose file is removed below.
    struct Case {
        const char* language;
        bool english;
        bool not_found;
    } cases[] = {{"256", true, false}, {"6", true, false}, {"1", false, true}};
    for (const Case& c : cases) {
        ServerProcess server;
        ASSERT_EQ(make_server_folder(&server), 0);
        std::filesystem::remove(server.folder + "/languages/KmrLang-DE.bin");
        write_server_file(&server, "vxl/foo.vxl", slab_map_bytes(10));
        write_server_file(&server, "server_config.ini", std::string("[server]\nmap = foo\nlanguage = ") + c.language + "\n");
        // Not the start that waits for the running server, because in one case its usual texts are
        // not there to wait for.
        ASSERT_EQ(start_server_process(&server), 0);
        // Taken once start-up is over, whatever the texts say.
        send_server_input(&server, "quit\n");
        // Allows the full start-up time, since the quit sent above is taken after all of start-up.
        EXPECT_EQ(wait_for_server_exit(&server, E2E_START_MS), 0) << c.language;
        std::string output = get_server_output(&server);
        // Without a language file the server prints "File not found." in place of its texts and
        // still starts and quits normally.
        EXPECT_EQ(output.find(message_of(TEXT_GAME_PORT_LISTENING)) != std::string::npos, c.english) << c.language;
        EXPECT_EQ(output.find("File not found.") != std::string::npos, c.not_found) << c.language;
        std::string errors = get_server_errors(&server);
        // A number that names no language falls back to English, and says so.
        EXPECT_EQ(errors.find("Language 6 does not exist") != std::string::npos, c.language[0] == '6') << errors;
        EXPECT_EQ(errors.find("languages/KmrLang-DE.bin: the language file cannot be read") != std::string::npos,
                  c.not_found) << errors;
    }
}

// The language files hold one byte per character; a terminal and the log
// read UTF-8.
TEST_F(StartupTest, AccentedTextsReachTheTerminalAndTheLogAsUtf8)
{
    ServerProcess server;
    ASSERT_EQ(make_server_folder(&server), 0);
    write_server_file(&server, "vxl/foo.vxl", slab_map_bytes(10));
    write_server_file(&server, "server_config.ini",
                      "[server]\nmap = foo\nlanguage = 1\nlogging = 1\nlogfolder = .\nlogfilename = s.log\n");
    ASSERT_EQ(start_server_process(&server), 0);
    std::string german = read_server_file(&server, "languages/KmrLang-DE.bin");
    // Puts the German texts in the test's own table for a moment. The test language has to come
    // back before the test uses its texts again.
    load_language_data(german.data(), german.size());
    // Kept as a string of its own, because the next load replaces the table.
    std::string listening = get_language_string(TEXT_GAME_PORT_LISTENING);
    load_test_language();
    // 0xF6 is the o with two dots in code page 1252. Without such a letter in the text the test
    // would prove nothing.
    ASSERT_NE(listening.find('\xF6'), std::string::npos) << "the German text has an accented letter";
    // One character of code page 1252 takes at most three bytes in UTF-8, as the euro sign does,
    // and the closing zero needs one more.
    char utf8[LANGUAGE_OUTPUT_LIMIT * 3 + 1];
    utf8_from_cp1252(utf8, sizeof utf8, listening.c_str());
    EXPECT_NE(wait_for_output(&server, as_message(utf8), E2E_START_MS), std::string::npos) << get_server_output(&server);
    send_server_input(&server, "quit\n");
    EXPECT_EQ(wait_for_server_exit(&server, E2E_START_MS), 0);
    // The letter is now the two bytes C3 B6, and F6 does not occur in valid UTF-8, so finding it
    // would mean unconverted text.
    EXPECT_EQ(get_server_output(&server).find('\xF6'), std::string::npos) << "no byte of the old form is left";
    EXPECT_NE(read_server_file(&server, "s.log").find(std::string("[INFO] ") + utf8 + "\n"), std::string::npos);
}

TEST_F(StartupTest, TakenGamePortEndsStartUpWithTheSetUpsCode)
{
    // The test itself takes the game port first, so the server's own bind has to fail.
    int holder = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address;
    // The zeroed address is INADDR_ANY, which takes the port on every interface.
    memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_port = htons(E2E_GAME_PORT);
    ASSERT_EQ(bind(holder, (sockaddr*)&address, sizeof address), 0);
    // The status tells the way the settings came: 255 with the settings file, 254 with the console
    // set-up. The second case answers all five questions, so it is the port that fails and not the
    // set-up.
    struct Case {
        std::string settings;
        std::string input;
        int status;
    } cases[] = {
        {"[server]\nmap = foo\n", "", 255},
        {"[server]\ninteractive = 1\n", "foo\nctf\n4\nName\nn\n", 254},
    };
    for (const Case& c : cases) {
        ServerProcess server;
        ASSERT_EQ(make_server_folder(&server), 0);
        write_server_file(&server, "vxl/foo.vxl", slab_map_bytes(10));
        write_server_file(&server, "server_config.ini", c.settings);
        ASSERT_EQ(start_server_process(&server), 0);
        send_server_input(&server, c.input);
        // Without a terminal the pause after the message waits for nothing.
        EXPECT_EQ(wait_for_server_exit(&server, E2E_START_MS), c.status) << get_server_output(&server);
        EXPECT_NE(get_server_output(&server).find(message_of(TEXT_GAME_PORT_FAILED)), std::string::npos);
        EXPECT_EQ(get_server_output(&server).find(message_of(TEXT_GAME_PORT_LISTENING)), std::string::npos);
    }
    // Kept until both cases are through; later tests need the port free again.
    close(holder);
}

// Starts a server that asks its settings on the console, and answers.
void start_console_set_up(ServerProcess* server, const std::string& answers)
{
    // A failed ASSERT leaves this helper and not the calling test, which goes on to its own
    // checks.
    ASSERT_EQ(make_server_folder(server), 0);
    write_server_file(server, "server_config.ini", "[server]\ninteractive = 1\n");
    ASSERT_EQ(start_server_process(server), 0);
    send_server_input(server, answers);
}

TEST_F(StartupTest, ConsoleSetUpAsksUntilEachAnswerFits)
{
    ServerProcess server;
    // In order: the map is nosuch, then gen; the mode xx, then tc; the players 0, 33, abc, a blank
    // line, then 2; the name once; the registration q, then n. A wrong answer brings the same
    // question again.
    start_console_set_up(&server, "nosuch\ngen\nxx\ntc\n0\n33\nabc\n\n2\nMy Server\nq\nn\n");
    ASSERT_NE(wait_until_running(&server), std::string::npos) << get_server_output(&server);
    std::string output = get_server_output(&server);
    EXPECT_EQ(count_occurrences(output, language_text(TEXT_MAP_NAME_PROMPT)), 2);
    EXPECT_EQ(count_occurrences(output, "Game mode ('ctf' or 'tc'):\n"), 2);
    // Four questions for five lines: 0, 33, abc and 2 each answer one, and the blank line is
    // passed over without a new question.
    EXPECT_EQ(count_occurrences(output, language_text(TEXT_MAX_PLAYERS_PROMPT)), 4);
    EXPECT_EQ(count_occurrences(output, language_text(TEXT_SERVER_NAME_PROMPT)), 1);
    EXPECT_EQ(count_occurrences(output, language_text(TEXT_REGISTER_PROMPT)), 2);
    // The name gen is accepted although no such file exists yet; the landscape is then generated.
    EXPECT_NE(output.find(message_of(TEXT_GENERATING_LANDSCAPE)), std::string::npos);
    EXPECT_NE(output.find(message_of(TEXT_GAME_PORT_LISTENING)), std::string::npos);

    // Two players at most: a third connection gets no answer.
    BotClient bots[3];
    EXPECT_EQ(bot_connect(&bots[0], "127.0.0.1", E2E_GAME_PORT), 0);
    EXPECT_EQ(bot_connect(&bots[1], "127.0.0.1", E2E_GAME_PORT), 0);
    BotOptions quick;
    // The refusal is plain silence, so a short timeout keeps the test from waiting for the full
    // default. The first two bots stay connected meanwhile and hold both places.
    quick.connect_timeout_ms = 2000;
    EXPECT_EQ(bot_connect(&bots[2], "127.0.0.1", E2E_GAME_PORT, quick), 1);
    for (BotClient& bot : bots)
        bot_close(&bot);
    quit_server(&server);
}

TEST_F(StartupTest, EndOfInputDuringTheSetUpFailsIt)
{
    ServerProcess server;
    // Answers the map and the mode, so the set-up stands at the number of players when its input
    // ends.
    start_console_set_up(&server, "gen\nctf\n");
    close_server_input(&server);
    EXPECT_EQ(wait_for_server_exit(&server, E2E_EXIT_MS), 254);
    // Asked once: the end of input is not taken for a wrong answer, which would bring the question
    // back without end.
    EXPECT_EQ(count_occurrences(get_server_output(&server), language_text(TEXT_MAX_PLAYERS_PROMPT)), 1);
}

TEST_F(StartupTest, EmbeddingProgramKeepsTheHostsUntilItShutsTheServerDown)
{
    ServerProcess server;
    ASSERT_EQ(make_server_folder(&server), 0);
    // The embedding program and the library both go into the server folder, beside the settings
    // and the map they are to use.
    ASSERT_EQ(copy_into_server_folder(&server, KMR_EMBED_HOST, "embed_host"), 0);
    ASSERT_EQ(copy_into_server_folder(&server, std::string(KMR_BIN_DIR) + "/libkmr_server.so", "libkmr_server.so"), 0);
    write_server_file(&server, "vxl/foo.vxl", slab_map_bytes(10));
    write_server_file(&server, "server_config.ini", "[server]\nmap = foo\n");
    // Started by name in place of the server program, and without a terminal.
    ASSERT_NE(start_and_wait_until_running(&server, false, "embed_host"), std::string::npos)
        << get_server_output(&server) << get_server_errors(&server);
    send_server_input(&server, "quit\n");
    ASSERT_NE(wait_for_output(&server, "embedded run returned 0", E2E_EXIT_MS), std::string::npos);
    // The run has returned but the port is still held, since ending the run and shutting down are
    // two steps for the embedding program.
    EXPECT_EQ(is_udp_port_taken(E2E_GAME_PORT), 1);
    send_server_input(&server, "deinit\n");
    EXPECT_NE(wait_for_output(&server, "embedded server shut down", E2E_EXIT_MS), std::string::npos);
    EXPECT_EQ(wait_for_server_exit(&server, E2E_EXIT_MS), 0);
    // After the shutdown the port is free. Checked once the process has exited, so it can no
    // longer change.
    EXPECT_EQ(is_udp_port_taken(E2E_GAME_PORT), 0);
}

} // namespace
