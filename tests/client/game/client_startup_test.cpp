/*
 * Checks the steps around the client's start: taking the server address from the command line,
 * clearing the state of a session, loading pictures when some are missing or damaged, and leaving
 * the program when no address is given. The address and argument tests pass plain strings, while
 * the reset test fills global state first. The picture and exit tests run in a folder of their
 * own.
 */
#include "client/game/client_main.h"
#include "client/game/fatal_exit.h"
#include "client/game/client_startup.h"
#include "client/game/client_state.h"
#include "client/game/hud_images.h"
#include "client/game/particles.h"
#include "client/presentation/message_log.h"
#include "shared/player.h"

#include <sys/stat.h>

#include <cstring>

#include "tests/client/game/folder_fixture.h"

namespace {

// Six characters are skipped whatever they are, then digits are read up to the first other
// character. So abcdef12ab34 gives 12, and abcdef/16777343 gives 0 because no digit follows the
// six. A number too large for 32 bits gives the highest value instead of wrapping: 4294967296
// would otherwise become 0.
TEST(ServerAddress, TheArgumentsAddressText)
{
    struct Case {
        const char* argument;
        uint32_t address;
    } cases[] = {
        {"xyz://16777343/", 16777343},
        {"abcdef16777343/\"", 16777343},
        {"abcdef16777343\"", 16777343},
        {"abcdef", 0},
        {"abc", 0},
        {"", 0},
        {"abcdef123456789012", 4294967295u}, // only 11 digits are read, and they exceed 32 bits
        {"abcdef4294967296", 4294967295u},
        {"abcdef12ab34", 12},
        {"abcdef/16777343", 0},
        {"abcdef//", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse_server_address(c.argument), c.address) << c.argument;
    // Only a null argument or exactly client.exe counts as missing. An empty text does not,
    // although it parses to address 0.
    EXPECT_TRUE(is_missing_address(nullptr));
    EXPECT_TRUE(is_missing_address("client.exe"));
    EXPECT_FALSE(is_missing_address(""));
    EXPECT_FALSE(is_missing_address("client.ex"));
}

TEST(ClientArgument, TheFirstArgumentWithoutAnOpeningQuote)
{
    // Writable arrays, because the elements of an argument list are char* and cannot point to
    // string literals.
    char name[] = "client", quoted[] = "\"xyz://16777343/", quote[] = "\"", other[] = "second";
    char* none[] = {name, nullptr};
    char* with_quote[] = {name, quoted, other, nullptr};
    char* only_quote[] = {name, quote, nullptr};
    EXPECT_EQ(get_client_argument(1, none), nullptr);
    EXPECT_STREQ(get_client_argument(3, with_quote), "xyz://16777343/");
    EXPECT_STREQ(get_client_argument(2, only_quote), "");
}

TEST(ClientSession, AResetClearsTeamsScoresLogsAndParticles)
{
    // Everything checked below first gets a value the reset has to change.
    for (int i = 0; i < MAX_PLAYERS; i++) {
        players[i].team = i % 2;
        players[i].score = 7;
    }
    snprintf(chat_log.lines[2].text, sizeof chat_log.lines[2].text, "hello");
    snprintf(kill_feed.lines[5].text, sizeof kill_feed.lines[5].text, "gone");
    particle_count = 12;
    particle_first = 5;
    client_state.chat_mode = 2;
    reset_session();
    for (const Player& p : players) {
        EXPECT_EQ(p.team, TEAM_NONE);
        EXPECT_EQ(p.score, 0);
    }
    EXPECT_STREQ(chat_log.lines[2].text, "");
    EXPECT_STREQ(kill_feed.lines[5].text, "");
    EXPECT_EQ(particle_count, 0);
    EXPECT_EQ(particle_first, 0);
    EXPECT_EQ(client_state.chat_mode, 0);
}

class ClientStartupTest : public FolderTest {
protected:
    void SetUp() override
    {
        enter_folder(true);
        // The pictures are looked for under program_folder, so it must name the test's folder.
        snprintf(program_folder, sizeof program_folder, "%s", folder.c_str());
    }
};

TEST_F(ClientStartupTest, PicturesThatAreMissingStayAbsent)
{
    // The link is replaced by a real folder, so that the test can choose which pictures exist
    // without touching the linked ones.
    ASSERT_EQ(unlink("png"), 0); // a link to the run folder's pictures
    ASSERT_EQ(mkdir("png", 0755), 0);
    for (const char* name : {"splash.png", "white.png", "player.bmp"})
        ASSERT_EQ(symlink((std::string(KMR_BIN_DIR) + "/png/" + name).c_str(), (std::string("png/") + name).c_str()), 0);
    // This file opens and reads but holds no picture, so it must be reported as damaged, unlike
    // the absent ones.
    write("png/semi.png", "not a picture");
    testing::internal::CaptureStderr();
    load_images();
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("png/semi.png: the picture is damaged\n"), std::string::npos) << said;
    EXPECT_NE(said.find("png/target.png: the picture cannot be read (No such file or directory)\n"), std::string::npos);
    EXPECT_NE(said.find("png/health.bmp: the picture cannot be read"), std::string::npos);
    EXPECT_EQ(said.find("png/splash.png"), std::string::npos) << "a picture that loads is not named";
    EXPECT_NE(hud_images.splash_image, nullptr);
    EXPECT_NE(hud_images.white_image, nullptr);
    EXPECT_NE(hud_images.player_bitmap, nullptr);
    EXPECT_EQ(hud_images.crosshair_image, nullptr);
    // Scope 0 belongs to png/semi.png, the picture named in row 0 of weapon_table.
    EXPECT_EQ(hud_images.scope_image[0], nullptr);
    EXPECT_EQ(hud_images.health_bitmap, nullptr);
    free_images();
    // Freeing must also clear the pointers, so that none is left to a freed picture.
    EXPECT_EQ(hud_images.splash_image, nullptr);
}

TEST_F(ClientStartupTest, WithoutAnAddressThereIsNothingToConnectTo)
{
    // EXPECT_EXIT runs the call in a child process, so the exit does not end the test program. The
    // pattern asks for some text after the ERROR prefix.
    EXPECT_EXIT(init_client(nullptr), testing::ExitedWithCode(EXIT_FATAL), "ERROR: .+");
    EXPECT_EXIT(init_client("client.exe"), testing::ExitedWithCode(EXIT_FATAL), "ERROR: .+");
}

} // namespace
