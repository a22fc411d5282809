// The client program against a scripted server on this machine's loopback,
// as a person would start it.
#include <signal.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "client/presentation/asset_files.h"
#include "shared/net_host.h"
#include "tests/e2e/client_e2e_helpers.h"
#include "tests/support/fake_game_server.h"

namespace {

class ClientE2E : public ::testing::Test {
protected:
    // A member rather than a local, so TearDown stops it even when a failed ASSERT leaves the test
    // early.
    FakeGameServer server;

    void SetUp() override { prepare_client_e2e(); }
    void TearDown() override
    {
        stop_fake_server(&server);
        free_language();
    }

    // Every script is served on GAME_PORT, so a running server must be stopped before the next
    // call. With refuse_with left at 0 the client is let in and gets the script.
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
        // A client still running after the timeout gives -1, so a hang fails the callers' check
        // for status 1.
        return wait_for_server_exit(client, CLIENT_E2E_MS);
    }
};

// No server is started here. The client skips six characters before the address, so "abcdef"
// leaves nothing to connect to, while ADDRESS leaves 16777343, which is 0x0100007F: the loopback
// address with its first byte lowest.
TEST_F(ClientE2E, TheCommandLineNamesTheServer)
{
    struct Case {
        std::vector<std::string> args;
        int text;
    } cases[] = {
        {{}, TEXT_NO_SERVER_ADDRESS},
        {{"client.exe"}, TEXT_NO_SERVER_ADDRESS},
        {{"abcdef"}, TEXT_CONNECTION_FAILED}, // an empty address names no server
        {{ADDRESS}, TEXT_CONNECTION_FAILED},  // nobody listens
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
    ASSERT_NE(wait_for_errors(&client, "screen 2\n", CLIENT_E2E_MS), std::string::npos) << get_server_errors(&client);
    // The whole path is compared, so a screen skipped or shown twice fails as well.
    EXPECT_EQ(get_screen_path(&client), "0 1 2");
    signal_server(&client, SIGTERM);
    EXPECT_EQ(wait_for_server_exit(&client, CLIENT_E2E_MS), 0);
    // The goodbye may be recorded after the client's process has ended, hence a wait instead of a
    // single look.
    EXPECT_TRUE(wait_for_fake_server(&server, [](FakeGameServer& s) { return s.disconnects == 1 && s.connected == 0; },
                                     10000))
        << "the client says goodbye";
    EXPECT_FALSE(has_sanitizer_report(get_server_errors(&client))) << get_server_errors(&client);
    std::string config = read_server_file(&client, "config.ini");
    EXPECT_NE(config.find("name                           = Tester\n"), std::string::npos) << config;
    // start_client wrote no mouse_sensitivity, so this line shows that the client saved the file
    // itself, with its default filled in.
    EXPECT_NE(config.find("mouse_sensitivity              = 5.000000\n"), std::string::npos) << config;
}

TEST_F(ClientE2E, ARefusalIsShownAndTheClientWaitsToBeClosed)
{
    // An empty script is enough, as the refusal comes in place of a map. Unlike the fatal errors
    // below, it leaves the client running, and the later SIGTERM gives status 0.
    serve({}, TEXT_REFUSAL_VERSION);
    ClientProcess client;
    expect_refusal_shown(&client, TEXT_REFUSAL_VERSION);
}

// Loading ends with StateData, so the broken transfers get one too and differ from a proper join
// only in the fault under test.
std::vector<Packet> with_state(std::vector<Packet> packets, uint8_t receiver = 0)
{
    packets.push_back(make_state_data(receiver));
    return packets;
}

// Each case breaks one thing. The garbage fails to inflate, while 5000 sevens are compressed
// properly and fail only as a map. The sizes sit at the edges: 0, one byte over 16 MiB, and 1023
// bytes sent where 100 were announced. The last case has a good map, so only receiver 40 is wrong.
TEST_F(ClientE2E, AHostileServerEndsTheClientWithAMessage)
{
    std::vector<uint8_t> garbage(3000, 0x5A);
    std::vector<uint8_t> not_a_map = compress_map(std::vector<uint8_t>(5000, 7));
    struct Case {
        const char* what;
        std::vector<Packet> script;
        int text;
    } cases[] = {
        {"a stream that does not inflate", with_state(make_map_transfer(garbage)), TEXT_MAP_DAMAGED},
        {"a stream that is not a map", with_state(make_map_transfer(not_a_map)), TEXT_MAP_DAMAGED},
        {"a MapStart of size 0", with_state({make_map_start(0)}), TEXT_MAP_DAMAGED},
        {"a MapStart over the buffer", with_state({make_map_start(16 * 1024 * 1024 + 1)}), TEXT_MAP_DAMAGED},
        {"more bytes than announced", with_state({make_map_start(100), make_map_chunk(garbage.data(), 1023)}), TEXT_MAP_DAMAGED},
        {"a receiver outside the slots", with_state(make_map_transfer(get_small_compressed_map()), 40), TEXT_NO_PLAYER_SLOT},
    };
    for (const Case& c : cases) {
        // Frees the port from the case before. The first pass has no server to stop, which
        // stop_fake_server must accept, as it must in TearDown after a test that never served.
        stop_fake_server(&server);
        serve(c.script);
        ClientProcess client;
        EXPECT_EQ(run_to_exit(&client, {ADDRESS}), 1) << c.what;
        std::string errors = get_server_errors(&client);
        EXPECT_NE(errors.find(fatal_text(c.text)), std::string::npos) << c.what << "\n" << errors;
        // A memory error could still end in status 1 with the right text, so the report is looked
        // for separately.
        EXPECT_FALSE(has_sanitizer_report(errors)) << c.what << "\n" << errors;
    }
}

// Data files that do not load are named, each once; the client goes on.
TEST_F(ClientE2E, DataFilesThatDoNotLoadAndAMissingLanguageAreNamed)
{
    serve(make_join_script(0));
    ClientProcess client;
    // The folder is built by hand because start_client would link the data and write its own
    // settings before the fonts could be spoiled.
    ASSERT_EQ(make_server_folder(&client, "client"), 0);
    const char* bin = getenv("KMR_BIN_DIR");
    // A KMR_BIN_DIR that is set and not empty in the environment wins over the path built in.
    std::string run = bin && *bin ? bin : KMR_BIN_DIR;
    // A real folder with one link per font, so that single fonts can be spoiled without touching
    // the run folder.
    std::filesystem::create_directories(client.folder + "/fonts");
    for (const char* font : FONT_FILES)
        std::filesystem::create_symlink(run + "/" + font, client.folder + "/" + font);
    std::filesystem::remove(client.folder + "/fonts/FixedSys_Bold_12.bmp");
    // The link must go before the write below, which would otherwise follow it and damage the run
    // folder's own font.
    std::filesystem::remove(client.folder + "/fonts/Bookman Old Style.bmp");
    write_server_file(&client, "fonts/Bookman Old Style.bmp", "BM damaged");
    // Comes after the fonts are prepared; the checks below rely on it leaving the missing and the
    // damaged one as they are.
    ASSERT_EQ(link_client_data(client.folder), 0);
    write_server_file(&client, "config.ini", "[client]\nwindowed = 1\nname = Tester\nlanguage = 9\n");
    ASSERT_EQ(start_server_process(&client, false, "client", {ADDRESS}), 0);
    ASSERT_NE(wait_for_errors(&client, "screen 2\n", CLIENT_E2E_MS), std::string::npos) << get_server_errors(&client);
    signal_server(&client, SIGTERM);
    EXPECT_EQ(wait_for_server_exit(&client, CLIENT_E2E_MS), 0);
    std::string errors = get_server_errors(&client);
    EXPECT_EQ(count_occurrences(errors, "fonts/FixedSys_Bold_12.bmp: the font file cannot be read (No such file or directory)\n"), 1)
        << errors;
    EXPECT_EQ(count_occurrences(errors, "fonts/Bookman Old Style.bmp: the font file is damaged\n"), 1) << errors;
    EXPECT_EQ(count_occurrences(errors, "Language 9 does not exist"), 1) << errors;
    // The counterpart to the counts above: an intact font must stay unmentioned, or naming every
    // font would pass.
    EXPECT_EQ(errors.find("fonts/FixedSys_Bold_18.bmp"), std::string::npos) << "a font that loads is not named";
}

TEST_F(ClientE2E, AChunkBeforeAnyMapStartIsDropped)
{
    std::vector<uint8_t> bytes(500, 1);
    // The stray chunk goes ahead of a complete join. Were its 500 bytes kept as the start of the
    // map, the real stream behind them would be spoiled and screen 2 would not come.
    std::vector<Packet> script{make_map_chunk(bytes.data(), bytes.size())};
    for (const Packet& p : make_join_script(3))
        script.push_back(p);
    serve(script);
    ClientProcess client;
    start_client(&client, {ADDRESS});
    EXPECT_NE(wait_for_errors(&client, "screen 2\n", CLIENT_E2E_MS), std::string::npos) << get_server_errors(&client);
    signal_server(&client, SIGTERM);
    EXPECT_EQ(wait_for_server_exit(&client, CLIENT_E2E_MS), 0);
}

} // namespace
