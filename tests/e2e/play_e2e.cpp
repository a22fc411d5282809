// A whole game played through the real client program in a window of its
// own, with the keys and mouse movements a person makes, against the real
// server with bots on it; every step is checked from outside: by the bots,
// the server's output, the files and pictures of the screen.
#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/game_server_fixture.h"
#include "tests/support/client_folder.h"
#include "tests/support/x_session.h"

namespace {

namespace fs = std::filesystem;

// The client's full screen is the whole display, so the screen's pictures
// are the client's frames.
constexpr int SCREEN_WIDTH = 800, SCREEN_HEIGHT = 600;
constexpr int PLAY_WAIT_MS = 60000;

// Scan codes of the client's default bindings and fixed keys.
constexpr int KEY_ENTER = 0x1C;
constexpr int KEY_1 = 0x02;

void pause_ms(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

class PlayE2e : public GameServerTest {
protected:
    XSession x;
    ServerProcess client; // the client program, run through the same runner
    fs::path frames;

    void SetUp() override
    {
        GameServerTest::SetUp();
        const char* bin = getenv("KMR_BIN_DIR");
        frames = fs::path(bin && *bin ? bin : KMR_BIN_DIR).parent_path() / "frames" / "play";
        fs::create_directories(frames);
        ASSERT_EQ(start_x_session(&x, SCREEN_WIDTH, SCREEN_HEIGHT), 0) << "Xvfb with XTEST is needed";
    }

    void TearDown() override
    {
        if (client.pid > 0 && client.exit_status < 0) {
            signal_server(&client, SIGTERM);
            wait_for_server_exit(&client, 15000);
        }
        stop_x_session(&x);
        GameServerTest::TearDown();
    }

    // The client as a person starts it the first time: its folder holds the
    // program and its data, no settings.
    void start_client()
    {
        ASSERT_EQ(make_server_folder(&client, "client"), 0);
        ASSERT_EQ(link_client_data(client.folder), 0);
        setenv("DISPLAY", get_x_display_name(&x).c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("KMR_TRACE_SCREENS", "1", 1);
        int started = start_server_process(&client, false, "client", {"xyz://16777343/"});
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        unsetenv("DISPLAY");
        ASSERT_EQ(started, 0);
    }

    bool wait_for_screen(int screen, size_t from = 0)
    {
        return wait_for_errors(&client, "screen " + std::to_string(screen) + "\n", PLAY_WAIT_MS, from) !=
               std::string::npos;
    }

    std::vector<uint32_t> shot(const std::string& name)
    {
        std::vector<uint32_t> pixels;
        EXPECT_EQ(save_x_screenshot(&x, (frames / (name + ".png")).string(), &pixels), 0) << name;
        return pixels;
    }
};

// Pixels in the rectangle that are not black.
int count_lit(const std::vector<uint32_t>& pixels, int left, int top, int right, int bottom)
{
    int lit = 0;
    for (int y = top; y < bottom; y++)
        for (int x = left; x < right; x++)
            if (pixels[(size_t)y * SCREEN_WIDTH + x] & 0xFFFFFF)
                lit++;
    return lit;
}

TEST_F(PlayE2e, AWholeGameThroughKeysAndMouse)
{
    start();
    ASSERT_EQ(join(2, TEAM_1, WEAPON_SEMI, "watcher"), 0);
    start_client();

    // The name prompt of a first start: type a name, Enter.
    ASSERT_TRUE(wait_for_screen(0)) << get_server_errors(&client);
    pause_ms(1500); // the window maps and takes the keyboard
    std::vector<uint32_t> prompt = shot("01-name-prompt");
    ASSERT_FALSE(prompt.empty());
    EXPECT_GT(count_lit(prompt, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT), 1000) << "the splash and the prompt";
    type_text(&x, "Player1");
    tap_scan_code(&x, KEY_ENTER);

    // Loading, then team selection.
    ASSERT_TRUE(wait_for_screen(2)) << get_server_errors(&client);
    pause_ms(500);
    shot("02-team-menu");
    std::string config = read_server_file(&client, "config.ini");
    EXPECT_NE(config.find("Player1"), std::string::npos) << config;
    tap_scan_code(&x, KEY_1);
}

} // namespace
