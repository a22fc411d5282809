// The real server program's log file under different settings.
#include "tests/e2e/e2e_helpers.h"

#include "tests/support/test_maps.h"

namespace {

// Starts the server under different log settings and compares the file it leaves with the texts
// that belong there. Each case makes its own server and folder, so no log from an earlier case can
// be mistaken for a new one. No bot takes part, so the language texts are all the set-up needed,
// and the log is read after the server has quit.
struct LogFileTest : testing::Test {
    void SetUp() override { load_test_language(); }
};

TEST_F(LogFileTest, LogHoldsExactlyTheLoggedMessagesInTheConfiguredFolder)
{
    // The folder has to work with and without a slash at its end.
    for (const char* ending : {"", "/"}) {
        ServerProcess server;
        ASSERT_EQ(make_server_folder(&server), 0);
        write_server_file(&server, "vxl/foo.vxl", make_slab_map(10, 12, 0x336699));
        // Any file will do: it makes the folder exist, since the server does not create it.
        write_server_file(&server, "logs/keep", "");
        write_server_file(&server, "server_config.ini",
                          "[server]\nmap = foo\nlogging = 1\nlogfilename = a.log\nlogfolder = " + server.folder + "/logs" +
                              ending + "\n");
        ASSERT_NE(start_and_wait_until_running(&server), std::string::npos);
        // All three commands get a reply and none may be logged. Waiting for the last reply shows
        // that the earlier lines were handled too.
        send_server_input(&server, "hello\nmap nosuch\nfog 1 2 3\n");
        ASSERT_NE(wait_for_output(&server, message_of(TEXT_FOG_SET, 1, 2, 3), 5000), std::string::npos);
        quit_server(&server);
        EXPECT_EQ(read_server_file(&server, "logs/a.log"), "[INFO] " + language_text(TEXT_GAME_PORT_LISTENING) + "\n[INFO] " +
                                                               language_text(TEXT_LOOKING_UP_ADDRESS) + "\n[INFO] " + language_text(TEXT_NO_PUBLIC_ADDRESS) +
                                                               "\n")
            << ending;
    }
}

TEST_F(LogFileTest, NoLogWithoutLoggingOneOrWithoutItsFolder)
{
    // Any logging value but 1 is simply off and gives no warning; logging that is wanted but has
    // no folder does warn.
    struct Case {
        const char* settings;
        bool warns;
    } cases[] = {
        {"logging = 2\n", false},
        {"logging = 1\nlogfolder = missing\n", true},
    };
    for (const Case& c : cases) {
        ServerProcess server;
        ASSERT_EQ(make_server_folder(&server), 0);
        write_server_file(&server, "vxl/foo.vxl", make_slab_map(10, 12, 0x336699));
        write_server_file(&server, "server_config.ini", std::string("[server]\nmap = foo\n") + c.settings);
        ASSERT_NE(start_and_wait_until_running(&server), std::string::npos) << c.settings;
        quit_server(&server);
        EXPECT_FALSE(server_file_exists(&server, "kmr_server_log.txt")) << c.settings;
        // A missing folder is not created.
        EXPECT_FALSE(server_file_exists(&server, "missing")) << c.settings;
        // Compares both ways, so an unexpected warning fails as much as a missing one.
        EXPECT_EQ(get_server_errors(&server).find("logging is off") != std::string::npos, c.warns) << c.settings;
    }
    // The default folder is the program's own.
    ServerProcess server;
    // Also the counterpart of the cases above: it proves that kmr_server_log.txt is the default
    // name, so its absence there means something.
    ASSERT_EQ(make_server_folder(&server), 0);
    write_server_file(&server, "vxl/foo.vxl", make_slab_map(10, 12, 0x336699));
    write_server_file(&server, "server_config.ini", "[server]\nmap = foo\nlogging = 1\n");
    ASSERT_NE(start_and_wait_until_running(&server), std::string::npos);
    quit_server(&server);
    EXPECT_NE(read_server_file(&server, "kmr_server_log.txt").find("[INFO] " + language_text(TEXT_GAME_PORT_LISTENING)), std::string::npos);
}

} // namespace
