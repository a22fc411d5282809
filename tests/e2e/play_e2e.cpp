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

#include "shared/language_text_names.h"
#include "shared/message_readers.h"
#include "shared/player.h"
#include "shared/weapons.h"
#include "tests/e2e/game_server_fixture.h"
#include "tests/support/bot_map.h"
#include "tests/support/client_window.h"
#include "tests/support/x_session.h"

namespace {

namespace fs = std::filesystem;

// The client's full screen is the whole display, so the screen's pictures
// are the client's frames.
constexpr int SCREEN_WIDTH = 800, SCREEN_HEIGHT = 600;
constexpr int PLAY_WAIT_MS = 20000;
// The view's turn for one pixel of mouse movement at the default sensitivity.
constexpr float MOUSE_RADIANS = 0.0025f;
// Standing on the staged ground, the eye is this far above its surface.
constexpr float EYE_ABOVE_GROUND = 2.25f;

// Scan codes of the client's default bindings and fixed keys.
constexpr int KEY_ESC = 0x01, KEY_1 = 0x02, KEY_2 = 0x03, KEY_4 = 0x05;
constexpr int KEY_ENTER = 0x1C, KEY_W = 0x11, KEY_F1 = 0x3B, KEY_M = 0x32, KEY_TAB = 0x0F, KEY_Y = 0x15;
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
constexpr int WATCHER = 2, MATE = 3, TARGET = 4, FRESH = 5;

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
    void start_client() { ASSERT_EQ(start_client_in_window(&client, &x, ""), 0); }

    bool wait_for_screen(int screen) { return wait_for_client_screen(&client, screen, PLAY_WAIT_MS); }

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

    // Turns the client's view towards point with the mouse, as a person
    // would: move, look where the view went (the client's own reports, as
    // the bots see them), correct. True once within tolerance radians.
    bool aim_at(const float point[3], float tolerance = 0.01f)
    {
        for (int attempt = 0; attempt < 8; attempt++) {
            float entry[6];
            serve_ms(250); // the client reports its view at most ten times a second
            if (!get_entry(WATCHER, me, entry))
                return false;
            const float eye[3] = {entry[0], entry[1], entry[2]};
            float d[3] = {point[0] - eye[0], point[1] - eye[1], point[2] - eye[2]};
            const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            for (float& c : d)
                c /= length;
            const float yaw_error = std::remainder(std::atan2(d[1], d[0]) - std::atan2(entry[4], entry[3]),
                                                   2.0f * (float)M_PI);
            const float pitch_error = std::asin(d[2]) - std::asin(std::fmax(-1.0f, std::fmin(1.0f, entry[5])));
            if (std::fabs(yaw_error) < tolerance && std::fabs(pitch_error) < tolerance)
                return true;
            move_mouse_by(&x, (int)std::lround(yaw_error / MOUSE_RADIANS), (int)std::lround(pitch_error / MOUSE_RADIANS),
                          8, 16);
        }
        return false;
    }

    // Bot n's block actions by the client's player from index from on.
    std::vector<const BotMessage*> my_block_actions(int n, int action, size_t from)
    {
        std::vector<const BotMessage*> found;
        for (const BotMessage* m : find_with(n, MSG_BLOCK_ACTION, 1, me, from))
            if (m->bytes[2] == action)
                found.push_back(m);
        return found;
    }

    // Chat lines bot n received from the client's player with this type.
    bool received_chat(int n, int type, const std::string& text, size_t from)
    {
        for (const BotMessage* m : find_with(n, MSG_CHAT_MESSAGE, 1, me, from))
            if (m->bytes.size() > 3 && m->bytes[2] == type &&
                std::string((const char*)m->bytes.data() + 3, strnlen((const char*)m->bytes.data() + 3,
                                                                      m->bytes.size() - 3)) == text)
                return true;
        return false;
    }

    std::vector<uint32_t> shot(const std::string& name)
    {
        std::vector<uint32_t> pixels;
        EXPECT_EQ(save_x_screenshot(&x, (frames / (name + ".png")).string(), &pixels), 0) << name;
        return pixels;
    }
};

// Pixels in the rectangle of exactly this colour.
int count_color(const std::vector<uint32_t>& pixels, int left, int top, int right, int bottom, uint32_t color)
{
    int found = 0;
    for (int y = top; y < bottom; y++)
        for (int x = left; x < right; x++)
            if ((pixels[(size_t)y * SCREEN_WIDTH + x] & 0xFFFFFF) == color)
                found++;
    return found;
}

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

    // A target in front of him, on the other team, standing still.
    ASSERT_EQ(join(TARGET, TEAM_1, WEAPON_SEMI, "target"), 0);
    float here[6];
    ASSERT_TRUE(get_entry(WATCHER, me, here));
    const float level = std::hypot(here[3], here[4]);
    const float target_x = std::floor(here[0] + 8.0f * here[3] / level) + 0.5f;
    const float target_y = std::floor(here[1] + 8.0f * here[4] / level) + 0.5f;
    ASSERT_TRUE(walk_to({{TARGET, target_x, target_y}}));
    float target[6];
    ASSERT_TRUE(get_own_position(TARGET, target));
    const float torso[3] = {target[0], target[1], target[2] + 0.9f};
    ASSERT_TRUE(aim_at(torso)) << "the mouse brings the crosshair onto the target";
    std::vector<uint32_t> aimed = shot("06-aimed");
    EXPECT_GT(count_lit(aimed, 392, 292, 408, 308), 0) << "the crosshair at the centre";
    EXPECT_GT(count_lit(aimed, 600, 530, 800, 600), 50) << "the ammunition counter";

    // Shots until the target dies: the first takes the rifle's torso damage.
    from = mark(TARGET);
    const size_t watched = mark(WATCHER);
    for (int i = 0; i < 8 && find_with(WATCHER, MSG_KILL, 1, slot(TARGET), watched).empty(); i++) {
        click_mouse_button(&x, BUTTON_LEFT, 60);
        serve_ms(600);
        aim_at(torso, 0.02f); // the recoil kicked the view up
    }
    std::vector<const BotMessage*> hits = find_bot_messages(bot(TARGET), MSG_HIT, from);
    ASSERT_FALSE(hits.empty()) << "the target was hit";
    EXPECT_EQ(hits[0]->bytes[1], FULL_HEALTH - weapon_table[WEAPON_SEMI].damage_torso);
    std::vector<const BotMessage*> kills = find_with(WATCHER, MSG_KILL, 1, slot(TARGET), watched);
    ASSERT_FALSE(kills.empty()) << "a kill follows";
    EXPECT_EQ(kills[0]->bytes[2], me);
    shot("07-kill");

    // The spade: three blows on the block in front of his feet break it.
    tap_key(KEY_1);
    serve_ms(700); // the tool switch
    ASSERT_TRUE(get_entry(WATCHER, me, here));
    const float ground[3] = {std::floor(here[0] + 2.0f * here[3] / level) + 0.5f,
                             std::floor(here[1] + 2.0f * here[4] / level) + 0.5f, here[2] + EYE_ABOVE_GROUND + 0.05f};
    ASSERT_TRUE(aim_at(ground, 0.02f));
    from = mark(WATCHER);
    for (int i = 0; i < 6 && my_block_actions(WATCHER, BLOCK_DESTROY, from).empty(); i++) {
        click_mouse_button(&x, BUTTON_LEFT, 60);
        serve_ms(400);
    }
    EXPECT_FALSE(my_block_actions(WATCHER, BLOCK_DESTROY, from).empty()) << "the spade broke the block";
    shot("08-dug");

    // The block tool builds one.
    tap_key(KEY_2);
    serve_ms(700);
    from = mark(WATCHER);
    for (int i = 0; i < 4 && my_block_actions(WATCHER, BLOCK_BUILD, from).empty(); i++) {
        click_mouse_button(&x, BUTTON_LEFT, 60);
        serve_ms(600);
    }
    EXPECT_FALSE(my_block_actions(WATCHER, BLOCK_BUILD, from).empty()) << "a block was built";
    std::vector<uint32_t> building = shot("09-block-tool");
    EXPECT_GT(count_lit(building, SCREEN_WIDTH - 64, SCREEN_HEIGHT - 64, SCREEN_WIDTH, SCREEN_HEIGHT), 1000)
        << "the palette in the corner";

    // A grenade: pull the pin, throw it up and away.
    tap_key(KEY_4);
    serve_ms(700);
    const float far_up[3] = {here[0] + 20.0f * here[3] / level, here[1] + 20.0f * here[4] / level, here[2] - 8.0f};
    aim_at(far_up, 0.05f);
    from = mark(WATCHER);
    press_mouse_button(&x, BUTTON_LEFT);
    serve_ms(500);
    release_mouse_button(&x, BUTTON_LEFT);
    ASSERT_TRUE(wait_until([&] { return !find_with(WATCHER, MSG_GRENADE_THROW, 1, me, from).empty(); }))
        << "the bots see the throw";
    serve_ms(3500); // it goes off

    // Chat to all and to the team; a bot's line in the client's chat log.
    from = mark(WATCHER);
    const size_t mate_from = mark(MATE);
    type_text(&x, "t");
    serve_ms(200);
    type_text(&x, "hello all");
    tap_key(KEY_ENTER);
    type_text(&x, "y");
    serve_ms(200);
    type_text(&x, "hello team");
    tap_key(KEY_ENTER);
    EXPECT_TRUE(wait_until([&] { return received_chat(WATCHER, CHAT_ALL, "hello all", from); }));
    EXPECT_TRUE(wait_until([&] { return received_chat(MATE, CHAT_TEAM, "hello team", mate_from); }));
    EXPECT_FALSE(received_chat(WATCHER, CHAT_TEAM, "hello team", from)) << "team chat stays in the team";
    ChatMessage line{MSG_CHAT_MESSAGE, 0, CHAT_ALL, {}};
    snprintf(line.text, sizeof line.text, "%s", "hi from the watcher");
    bot_send(bot(WATCHER), &line, get_chat_length(&line));
    serve_ms(800);
    std::vector<uint32_t> chat = shot("10-chat");
    // The newest line stands at H - 90 in white.
    EXPECT_GT(count_color(chat, 12, SCREEN_HEIGHT - 90, 12 + 6 * 40, SCREEN_HEIGHT - 82, 0xFFFFFF), 40)
        << "the bot's line in the chat log";

    // The full map, then the scoreboard.
    tap_key(KEY_M);
    serve_ms(400);
    std::vector<uint32_t> big_map = shot("11-full-map");
    EXPECT_GT(count_lit(big_map, 144, 44, 656, 556), 200000) << "the map picture in the middle";
    tap_key(KEY_M);
    press_scan_code(&x, KEY_TAB);
    serve_ms(400);
    std::vector<uint32_t> scores = shot("12-scoreboard");
    release_scan_code(&x, KEY_TAB);
    EXPECT_GT(count_lit(scores, 72, 170, 400, 260), 100) << "the score columns";

    // The saved map equals a fresh download on every solid voxel.
    tap_key(KEY_F1);
    serve_ms(800);
    ASSERT_TRUE(server_file_exists(&client, "vxl/lastsav.vxl"));
    std::string saved_text = read_server_file(&client, "vxl/lastsav.vxl");
    std::vector<uint8_t> saved(saved_text.begin(), saved_text.end());
    ASSERT_EQ(load(FRESH), 0);
    std::vector<uint8_t> downloaded;
    ASSERT_EQ(get_bot_map(bot(FRESH), &downloaded), 0);
    MapVoxels saved_voxels, downloaded_voxels;
    ASSERT_TRUE(describe_map_stream(saved, &saved_voxels));
    ASSERT_TRUE(describe_map_stream(downloaded, &downloaded_voxels));
    EXPECT_EQ(saved_voxels.solid, downloaded_voxels.solid);

    // The quit prompt, then yes.
    tap_key(KEY_ESC);
    serve_ms(400);
    shot("13-quit-prompt");
    const size_t output_from = get_server_output(&server).size();
    tap_key(KEY_Y);
    EXPECT_EQ(wait_for_server_exit(&client, PLAY_WAIT_MS), 0) << get_server_errors(&client);
    EXPECT_NE(wait_for_output(&server, message_of(TEXT_PLAYER_LEFT, "Player1"), PLAY_WAIT_MS, output_from),
              std::string::npos);
}

} // namespace
