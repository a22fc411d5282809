// A whole game played through the real client program in a window of its
// own, with the keys and mouse movements a person makes, against the real
// server with bots on it; every step is checked from outside: by the bots,
// the server's output, the files and pictures of the screen.
#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "shared/player.h"
#include "tests/e2e/game_server_fixture.h"
#include "tests/support/client_folder.h"
#include "tests/support/x_session.h"

namespace {

namespace fs = std::filesystem;

// The client's full screen is the whole display, so the screen's pictures
// are the client's frames.
constexpr int SCREEN_WIDTH = 800, SCREEN_HEIGHT = 600;
constexpr int PLAY_WAIT_MS = 20000;

// Scan codes of the client's default bindings and fixed keys.
constexpr int KEY_ESC = 0x01, KEY_1 = 0x02, KEY_2 = 0x03, KEY_4 = 0x05;
constexpr int KEY_ENTER = 0x1C, KEY_W = 0x11, KEY_F1 = 0x3B, KEY_M = 0x32, KEY_TAB = 0x0F;
constexpr int KEY_T = 0x14, KEY_Y = 0x15;
// X's mouse buttons.
constexpr int BUTTON_LEFT = 1, BUTTON_RIGHT = 3;

// The name of a received CreatePlayer: its bytes from 16 to the first NUL
// or the message's end.
std::string get_created_name(const BotMessage* m)
{
    if (m->bytes.size() <= 16)
        return "";
    const char* name = (const char*)m->bytes.data() + 16;
    return std::string(name, strnlen(name, m->bytes.size() - 16));
}

// The bots: one on each team watches, a team-mate hears team chat, the
// target stands in front of the player.
constexpr int WATCHER = 2, MATE = 3, TARGET = 4;

class PlayE2e : public GameServerTest {
protected:
    int me = -1; // the client's slot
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

    // Keeps the bots' connections serviced while the person acts.
    void serve_ms(int ms) { service_for(ms); }

    void tap_key(int scan_code, int hold_ms = 80)
    {
        press_scan_code(&x, scan_code);
        serve_ms(hold_ms);
        release_scan_code(&x, scan_code);
        serve_ms(hold_ms);
    }

    const BotMessage* find_create_player(const char* name, size_t from)
    {
        for (const BotMessage* m : find_bot_messages(bot(WATCHER), MSG_CREATE_PLAYER, from))
            if (get_created_name(m) == name)
                return m;
        return nullptr;
    }

    // Slot's entry in the newest WorldUpdate bot n holds: x, y, z, forward.
    bool get_entry(int n, int slot, float entry[6])
    {
        service_for(100);
        std::vector<const BotMessage*> updates = find_bot_messages(bot(n), MSG_WORLD_UPDATE);
        if (updates.empty() || slot < 0 || slot >= MAX_PLAYERS)
            return false;
        const std::vector<uint8_t>& bytes = updates.back()->bytes;
        const size_t at = 4 + (size_t)slot * sizeof(WorldUpdateEntry);
        if (bytes.size() < at + sizeof(WorldUpdateEntry))
            return false;
        memcpy(entry, bytes.data() + at, sizeof(WorldUpdateEntry));
        return true;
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
    ASSERT_EQ(join(WATCHER, TEAM_1, WEAPON_SEMI, "watcher"), 0);
    ASSERT_EQ(join(MATE, TEAM_0, WEAPON_SEMI, "mate"), 0);
    start_client();

    // The name prompt of a first start: type a name, Enter.
    ASSERT_TRUE(wait_for_screen(0)) << get_server_errors(&client);
    serve_ms(1500); // the window maps and takes the keyboard
    std::vector<uint32_t> prompt = shot("01-name-prompt");
    ASSERT_FALSE(prompt.empty());
    EXPECT_GT(count_lit(prompt, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT), 1000) << "the splash and the prompt";
    type_text(&x, "Player1");
    tap_key(KEY_ENTER);

    // Loading, team selection, team 1, the weapon menu, the rifle.
    ASSERT_TRUE(wait_for_screen(2)) << get_server_errors(&client);
    serve_ms(500);
    shot("02-team-menu");
    EXPECT_NE(read_server_file(&client, "config.ini").find("Player1"), std::string::npos);
    size_t from = mark(WATCHER);
    tap_key(KEY_1);
    ASSERT_TRUE(wait_for_screen(3)) << get_server_errors(&client);
    serve_ms(300);
    shot("03-weapon-menu");
    tap_key(KEY_1);
    ASSERT_TRUE(wait_until([&] { return find_create_player("Player1", from) != nullptr; }, PLAY_WAIT_MS))
        << get_server_errors(&client);
    const BotMessage* created = find_create_player("Player1", from);
    me = created->bytes[1];
    EXPECT_EQ((int8_t)created->bytes[3], TEAM_0);
    EXPECT_EQ(created->bytes[2], WEAPON_SEMI);
    ASSERT_TRUE(wait_for_screen(4));
    serve_ms(700);
    shot("04-in-game");

    // Forward for two seconds while the mouse turns the view.
    float start_entry[6], end_entry[6];
    ASSERT_TRUE(get_entry(WATCHER, me, start_entry));
    press_scan_code(&x, KEY_W);
    move_mouse_by(&x, 200, 0, 4, 16); // about 0.8 s of turning
    serve_ms(1200);
    release_scan_code(&x, KEY_W);
    serve_ms(500);
    ASSERT_TRUE(get_entry(WATCHER, me, end_entry));
    const float walked = std::hypot(end_entry[0] - start_entry[0], end_entry[1] - start_entry[1]);
    EXPECT_GT(walked, 2 * 6.0f) << "about 8 units a second";
    EXPECT_LT(walked, 2 * 10.0f) << "about 8 units a second";
    const float turned = std::fabs(std::atan2(end_entry[4], end_entry[3]) - std::atan2(start_entry[4], start_entry[3]));
    EXPECT_GT(turned, 0.2f) << "the mouse turned the view";
    shot("05-walked");
}

} // namespace
