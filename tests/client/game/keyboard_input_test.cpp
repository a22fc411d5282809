/*
 * Drives the client's input step with held keys, mouse buttons and typed characters, and checks
 * the client state, the packets sent, the sounds and the chat log. hold sets a key's state and
 * input runs one frame; a key that acts once is cleared from key_state by the step that takes it,
 * so a test must hold it again to repeat it. Reading the packets empties their list, which is why
 * tests call sent() just to discard what came before. The quit prompt tests add a real window,
 * because their result is a close message in the window's queue.
 */
#include "client/game/client_config.h"
#include "client/game/client_main.h"
#include "client/game/client_state.h"
#include "client/game/frame_loop.h"
#include "client/game/input_devices.h"
#include "client/game/key_bindings.h"
#include "client/game/key_checks.h"
#include "client/game/settings_keys.h"
#include "client/presentation/message_log.h"
#include "engine/platform/keyboard.h"
#include "engine/platform/window.h"
#include "shared/clock.h"
#include "shared/language.h"
#include "shared/language_text_names.h"
#include "shared/messages.h"
#include "shared/player_movement.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tests/client/game/local_player_fixture.h"
#include "tests/engine/platform/platform_fixture.h"

namespace {

constexpr int KEY_ESC = 1;
constexpr int KEY_NUMBER_2 = KEY_NUMBER_1 + 1;
constexpr int KEY_NUMBER_3 = KEY_NUMBER_1 + 2;

int count_window_messages(int message)
{
    int n = 0;
    for (const WindowEvent& e : received_events)
        n += e.message == message;
    return n;
}

class KeyboardInputTest : public LocalPlayerTest {
protected:
    // One input frame for each character, with no mouse button down. The unsigned type keeps a
    // byte above 127 from turning negative.
    void type(const std::string& keys)
    {
        for (unsigned char c : keys)
            input(0, c);
    }

    // Looks the key up in the bindings, so the tests do not depend on which key an action has.
    static int key(int action) { return key_bindings.keys[action]; }

    // After the message id come the sender's slot and the chat type, then the text with its
    // closing zero.
    static Packet chat(uint8_t type, const std::string& text)
    {
        Packet p = {MSG_CHAT_MESSAGE, LOCAL_SLOT, type};
        for (char c : text)
            p.push_back((uint8_t)c);
        p.push_back(0);
        return p;
    }

    // The ids of the packets sent since the last call.
    std::vector<int> sent_ids()
    {
        std::vector<int> ids;
        for (const Packet& p : sent())
            ids.push_back(p[0]);
        return ids;
    }

    // The texts of the chat log, newest first.
    static std::vector<std::string> log_lines()
    {
        std::vector<std::string> lines;
        for (const MessageLine& line : chat_log.lines)
            if (line.text[0])
                lines.push_back(line.text);
        return lines;
    }
};

} // namespace

TEST_F(KeyboardInputTest, AChatLineIsTypedAndSent)
{
    // The first key opens the line: t or T for everybody, Y for the team, and a slash, which also
    // stays as the first character of the text. The fog command's three numbers go out in reverse
    // order, so 255 0 128 becomes 128, 0, 255; with fewer numbers the line is plain chat. The %
    // signs must pass through unchanged.
    const struct {
        const char* name;
        std::string keys;
        Packet bytes; // empty: nothing sent
    } cases[] = {
        {"to everybody", "thello\r", chat(CHAT_ALL, "hello")},
        {"to the team", "Ygo left\r", chat(CHAT_TEAM, "go left")},
        {"the fog command", "/fog 255 0 128\r", Packet{MSG_FOG_COLOR, LOCAL_SLOT, 128, 0, 255}},
        {"a fog command of two numbers", "/fog 1 2\r", chat(CHAT_ALL, "/fog 1 2")},
        {"typed and rubbed out", "Tabc\b\bd\r", chat(CHAT_ALL, "ad")},
        {"a format is only text", "t%s%n\r", chat(CHAT_ALL, "%s%n")},
        {"79 characters at most", "t" + std::string(100, 'x') + "\r", chat(CHAT_ALL, std::string(79, 'x'))},
        {"backspace on the cursor alone, then enter", "t\b\r", {}},
    };
    for (const auto& c : cases) {
        type(c.keys);
        EXPECT_EQ(client_state.chat_mode, 0) << c.name << ": enter closes the line";
        const std::vector<Packet> got = sent();
        if (c.bytes.empty()) {
            EXPECT_TRUE(got.empty()) << c.name;
            EXPECT_TRUE(sounds().empty()) << c.name;
            continue;
        }
        ASSERT_EQ(got.size(), 1u) << c.name;
        EXPECT_EQ(got[0], c.bytes) << c.name;
        const std::vector<PlayedSound> heard = sounds();
        ASSERT_EQ(heard.size(), 1u) << c.name;
        EXPECT_EQ(heard[0].path, "wav/chat.wav");
    }
}

TEST_F(KeyboardInputTest, TheChatLineHoldsTheKeyboard)
{
    type("thi");
    // The t opened the line and is not part of it; the underscore is the cursor, kept at the end
    // of the text.
    EXPECT_STREQ(client_state.chat_text, "hi_");
    hold(key(ACTION_JUMP));
    hold(key(ACTION_CHANGE_TEAM));
    input();
    EXPECT_EQ(local().key_jump, 0) << "no other key while typing";
    EXPECT_EQ(client_state.team_menu_open, 0);
    hold(KEY_ESC);
    input();
    EXPECT_EQ(client_state.chat_mode, 0) << "Esc drops the line";
    // Esc is taken by the chat line; left set, the same press could go on to the quit key.
    EXPECT_EQ(key_state[KEY_ESC], 0);
    EXPECT_EQ(client_state.quit_prompt_open, 0) << "and opens no prompt";
    EXPECT_TRUE(sent().empty());
}

TEST_F(KeyboardInputTest, OpeningAChatLineLetsGoOfEverything)
{
    Player& p = local();
    hold(key(ACTION_MOVE_FORWARD));
    hold(key(ACTION_CROUCH));
    client_state.selected_tool = TOOL_SPADE;
    input(2); // the right button: a dig
    simulate();
    EXPECT_NE(p.tool_timer, 0.0);
    // Discards the reports so far, so that the list below holds just what opening the line sends.
    sent();
    // Under a low ceiling the crouch stays.
    p.position[0] = FIXTURE_CEILING_X;
    p.position[1] = FIXTURE_CEILING_Y;
    p.position[2] = (float)FIXTURE_GROUND_Z - 1.35f;
    input(2, 't');
    EXPECT_EQ(client_state.chat_mode, 1);
    EXPECT_EQ(p.tool_timer, 0.0) << "the dig is dropped";
    const std::vector<Packet> got = sent();
    ASSERT_EQ(got.size(), 1u);
    // The forward key and the buttons are up. Crouch is the one input left, since the player
    // cannot stand up here.
    EXPECT_EQ(got[0], (Packet{MSG_INPUT_DATA, LOCAL_SLOT, 0, 0, INPUT_CROUCH, 0, 0, 0}));
}

TEST_F(KeyboardInputTest, PositionAndViewAreReportedOnlyAfterAChangeAndNotTooOften)
{
    Player& p = local();
    input();
    std::vector<int> first = sent_ids();
    // The order of the two reports does not matter, so they are sorted before the comparison.
    std::sort(first.begin(), first.end());
    EXPECT_EQ(first, (std::vector<int>{MSG_POSITION_DATA, MSG_ORIENTATION_DATA})) << "nothing was sent before";
    // Longer than the one-second limit at sixty frames a second, so the silence comes from the
    // lack of change and not from the limit.
    for (int frame = 0; frame < 90; frame++) {
        simulate();
        input();
    }
    EXPECT_TRUE(sent_ids().empty()) << "standing still sends nothing";

    hold(key(ACTION_MOVE_FORWARD));
    std::vector<double> reports;
    for (int frame = 0; frame < 200; frame++) {
        simulate();
        input();
        for (const Packet& packet : sent()) {
            if (packet[0] != MSG_POSITION_DATA)
                continue;
            reports.push_back(game_time);
            // The id is followed by three zero bytes, so the three floats begin at byte 4.
            Packet expected = {MSG_POSITION_DATA, 0, 0, 0};
            for (float c : p.position)
                append_float(&expected, c);
            EXPECT_EQ(packet, expected);
        }
    }
    ASSERT_GE(reports.size(), 3u);
    for (size_t i = 1; i < reports.size(); i++)
        EXPECT_GT(reports[i] - reports[i - 1], 1.0) << "at most one a second";
    hold(key(ACTION_MOVE_FORWARD), 0);
    // Lets the player come to a stop and the last position report go out; otherwise it would turn
    // up among the view reports below.
    for (int frame = 0; frame < 180; frame++) {
        simulate();
        input();
    }
    sent();

    const struct {
        float turn;
        double wait;
        // A change of 0.004 is too small and 0.006 is enough; 0.05 seconds after a report is too
        // soon. The clock is not turned back after an unreported turn, so the last row comes 0.05
        // + 0.06 = 0.11 seconds after the report before it.
        bool reported;
    } turns[] = {{0.004f, 0.5, false}, {0.006f, 0.5, true}, {0.006f, 0.05, false}, {0.006f, 0.06, true}};
    for (const auto& t : turns) {
        set_time(game_time + t.wait);
        for (float& c : p.forward)
            c += t.turn;
        input();
        std::vector<int> ids = sent_ids();
        EXPECT_EQ(ids, t.reported ? std::vector<int>{MSG_ORIENTATION_DATA} : std::vector<int>{})
            << "turn " << t.turn << " after " << t.wait;
        if (!t.reported) // the change adds up until reported
            for (float& c : p.forward)
                c -= t.turn;
    }
}

TEST_F(KeyboardInputTest, ChoosingATeamAndAWeaponJoins)
{
    // The state before joining: no team yet, and the team menu open.
    client_state.not_joined = 1;
    client_state.team_menu_open = 1;
    Player& p = local();
    p.team = TEAM_NONE;
    hold(KEY_ESC);
    input();
    EXPECT_EQ(client_state.team_menu_open, 1) << "before joining only a team closes the menu";
    // Esc is let go first, so that it cannot take part in the choice that follows.
    hold(KEY_ESC, 0);
    hold(key(ACTION_TEAM_2));
    input();
    EXPECT_EQ(client_state.team_menu_open, 0);
    EXPECT_EQ(client_state.weapon_menu_open, 1);
    EXPECT_EQ(p.team, 1);
    // The key is cleared as it is taken, so it does not act again in the weapon menu that has just
    // opened.
    EXPECT_EQ(key_state[key(ACTION_TEAM_2)], 0);
    EXPECT_TRUE(sent().empty()) << "the team travels with the join";
    hold(KEY_NUMBER_3);
    input();
    EXPECT_EQ(client_state.weapon_menu_open, 0);
    EXPECT_EQ(p.weapon, WEAPON_SHOTGUN);
    std::vector<Packet> got = sent();
    ASSERT_EQ(got.size(), 1u);
    // Twelve bytes come before the name, the last of them the chosen team. The name field is
    // padded with zeros to 16 bytes, which makes 28 in all.
    Packet join = {MSG_EXISTING_PLAYER, LOCAL_SLOT, WEAPON_SHOTGUN, TOOL_WEAPON, 0, 0, 0, 0, 127, 127, 127, 1};
    for (char c : std::string("Tester"))
        join.push_back((uint8_t)c);
    join.resize(28, 0);
    EXPECT_EQ(got[0], join);
}

TEST_F(KeyboardInputTest, ChangingTeamAndWeaponOnceJoined)
{
    Player& p = local(); // team 0, the rifle
    // Choosing what the player already has closes the menu and sends nothing, just like Esc.
    const struct {
        const char* name;
        int open_key;   // opens the menu
        int choice_key; // then this one
        Packet bytes;   // empty: nothing sent
    } cases[] = {
        {"the other team", key(ACTION_CHANGE_TEAM), key(ACTION_TEAM_2), Packet{MSG_CHANGE_TEAM, LOCAL_SLOT, 1}},
        {"one's own team", key(ACTION_CHANGE_TEAM), key(ACTION_TEAM_1), {}},
        {"Esc in the team menu", key(ACTION_CHANGE_TEAM), KEY_ESC, {}},
        {"another weapon", key(ACTION_CHANGE_WEAPON), KEY_NUMBER_2, Packet{MSG_CHANGE_WEAPON, LOCAL_SLOT, WEAPON_SMG}},
        {"the weapon in hand", key(ACTION_CHANGE_WEAPON), KEY_NUMBER_1, {}},
        {"Esc in the weapon menu", key(ACTION_CHANGE_WEAPON), KEY_ESC, {}},
    };
    for (const auto& c : cases) {
        hold(c.open_key);
        input();
        // The sum of 1 means that exactly one of the two menus is open.
        EXPECT_EQ(client_state.team_menu_open + client_state.weapon_menu_open, 1) << c.name;
        hold(c.choice_key);
        input();
        EXPECT_EQ(client_state.team_menu_open + client_state.weapon_menu_open, 0) << c.name;
        EXPECT_EQ(key_state[c.choice_key], 0) << c.name;
        EXPECT_EQ(client_state.quit_prompt_open, 0) << c.name << ": the menu's Esc is not the quit key";
        std::vector<Packet> got = sent();
        // The menus' messages only, not the reports that go on meanwhile.
        for (auto it = got.begin(); it != got.end();)
            it = (*it)[0] != MSG_CHANGE_TEAM && (*it)[0] != MSG_CHANGE_WEAPON ? got.erase(it) : it + 1;
        if (c.bytes.empty())
            EXPECT_TRUE(got.empty()) << c.name;
        else
            EXPECT_EQ(got, std::vector<Packet>{c.bytes}) << c.name;
        EXPECT_EQ(p.team, 0) << "the change comes with the server's answer";
        EXPECT_EQ(p.weapon, WEAPON_SEMI);
        // Both keys are let go and one more frame runs, so the next case starts with no key down
        // and no packets waiting.
        hold(c.open_key, 0);
        hold(c.choice_key, 0);
        input();
        sent();
    }
}

TEST_F(KeyboardInputTest, SavingTheMap)
{
    hold(key(ACTION_SAVE_MAP));
    input();
    EXPECT_EQ(key_state[key(ACTION_SAVE_MAP)], 0);
    std::ifstream file(folder + "/vxl/lastsav.vxl", std::ios::binary);
    ASSERT_TRUE(file.good());
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The map has 512 by 512 columns, and each takes at least 4 bytes in the file, so a complete
    // save is larger than 1048576 bytes.
    EXPECT_GT(bytes.size(), 512u * 512u * 4u);
    EXPECT_EQ(log_lines(), std::vector<std::string>{get_language_string(TEXT_MAP_SAVED)});
}

TEST_F(KeyboardInputTest, AFailedSaveSaysNothingInTheGame)
{
    // Without its directory the file cannot be opened. The quotes keep a path with spaces in one
    // piece.
    ASSERT_EQ(system(("rm -rf '" + folder + "/vxl'").c_str()), 0);
    testing::internal::CaptureStderr();
    hold(key(ACTION_SAVE_MAP));
    input();
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(log_lines().empty());
    EXPECT_NE(errors.find("vxl/lastsav.vxl"), std::string::npos) << errors;
    testing::internal::CaptureStderr();
    EXPECT_EQ(save_map_file("/dev/full"), 0) << "opened, but the writes fail";
    // Ends the second capture; its text is not checked.
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(log_lines().empty());
}

TEST_F(KeyboardInputTest, VolumeKeysStayWithin0To10)
{
    const struct {
        int32_t start;
        int action;
        int32_t result;
    } cases[] = {
        {5, ACTION_VOLUME_UP, 6}, {10, ACTION_VOLUME_UP, 10}, {5, ACTION_VOLUME_DOWN, 4}, {0, ACTION_VOLUME_DOWN, 0},
    };
    for (const auto& c : cases) {
        // Each press adds a line to the log, so it is cleared to leave one line per case. At 0 and
        // 10 the line still appears, with the unchanged value.
        clear_message_logs();
        client_config.volume = c.start;
        hold(key(c.action));
        input();
        EXPECT_EQ(client_config.volume, c.result);
        EXPECT_EQ(key_state[key(c.action)], 0);
        EXPECT_EQ(log_lines(), std::vector<std::string>{get_language_string(TEXT_VOLUME, c.result)});
    }
}

TEST_F(KeyboardInputTest, TheMapViewKeyTogglesTheBigMap)
{
    hold(key(ACTION_VIEW_MAP));
    input();
    EXPECT_EQ(client_state.big_map_open, 1);
    EXPECT_EQ(key_state[key(ACTION_VIEW_MAP)], 0);
    // The first press was cleared when it was taken, so the key has to be held again to close the
    // map.
    hold(key(ACTION_VIEW_MAP));
    input();
    EXPECT_EQ(client_state.big_map_open, 0);
}

TEST_F(KeyboardInputTest, TheShowMouseKeyWorksOnlyInAWindow)
{
    client_config.windowed_mode = 0;
    hold(key(ACTION_SHOW_MOUSE));
    input();
    EXPECT_NE(key_state[key(ACTION_SHOW_MOUSE)], 0) << "full screen: the key is not taken";
    client_config.windowed_mode = 1;
    // The key is still held from full screen, so the change of mode is enough for it to be taken.
    input();
    EXPECT_EQ(key_state[key(ACTION_SHOW_MOUSE)], 0);
}

// Losing the focus lets go of every key the player held, so nothing goes on
// firing or walking while no input step runs.
TEST_F(KeyboardInputTest, LosingTheFocusLetsGoOfEverything)
{
    // Losing the focus and being minimized arrive as different messages but must have the same
    // effect.
    for (int message : {WINDOW_ACTIVATE, WINDOW_MINIMIZE}) {
        Player& p = local();
        hold(key(ACTION_MOVE_FORWARD));
        // Holds the left button together with the forward key, so there is both a shot and a walk
        // to stop.
        input(1);
        EXPECT_EQ(p.key_use + p.key_forward, 2);
        sent();
        WindowEvent event = {};
        event.message = message;
        event.active = 0;
        window_proc(event);
        EXPECT_EQ(app_active, 0);
        EXPECT_EQ(p.key_use + p.key_forward, 0);
        // A single message with every input byte 0 tells the server that all is let go.
        EXPECT_EQ(sent(), std::vector<Packet>{(Packet{MSG_INPUT_DATA, LOCAL_SLOT, 0, 0, 0, 0, 0, 0})});
        // The clip shows whether a shot was fired: a use key left down would cost a round in the
        // next simulated frame.
        const int clip = p.clip;
        simulate();
        EXPECT_EQ(p.clip, clip) << "nothing fires on unseen";
        // Active again with no key held, ready for the second pass.
        set_app_active(1);
        hold(key(ACTION_MOVE_FORWARD), 0);
        input();
        sent();
    }
}

// The quit prompt needs the window: its yes closes it.
class QuitPromptTest : public KeyboardInputTest {
protected:
    void SetUp() override
    {
        KeyboardInputTest::SetUp();
        ASSERT_EQ(create_main_window(320, 240, 1), 1);
        // The recorder takes the place of the game's handler, so a close request is counted
        // instead of acted on.
        set_window_proc(record_window_event);
        // Events from creating the window are delivered and thrown away, so that they are not
        // counted as a test's own.
        dispatch_messages();
        received_events.clear();
        quit_requested = 0;
    }
    void TearDown() override
    {
        // The handler is removed first, so that destroying the window records nothing.
        set_window_proc(nullptr);
        destroy_main_window();
        quit_requested = 0;
        KeyboardInputTest::TearDown();
    }
    // Presses the key for one frame and lets go of it.
    void press(int code)
    {
        hold(code);
        input();
        hold(code, 0);
        input();
        dispatch_messages();
    }
};

TEST_F(QuitPromptTest, TheQuitKeyAsksInTheGameAndClosesElsewhere)
{
    // The prompt answers to letters, so their scan codes are looked up; 0 means that no key was
    // found.
    const int no_key = get_scan_code_of_key('N');
    const int yes_key = get_scan_code_of_key('Y');
    ASSERT_NE(no_key, 0);
    press(key(ACTION_QUIT_GAME));
    EXPECT_EQ(client_state.quit_prompt_open, 1);
    press(no_key);
    EXPECT_EQ(client_state.quit_prompt_open, 0);
    press(key(ACTION_QUIT_GAME));
    hold(key(ACTION_MOVE_FORWARD));
    input();
    EXPECT_EQ(local().key_forward, 0) << "the prompt holds the keyboard";
    // Let go while the prompt is still open, so the player does not start to walk when it closes.
    hold(key(ACTION_MOVE_FORWARD), 0);
    press(KEY_ESC);
    EXPECT_EQ(client_state.quit_prompt_open, 0) << "Esc says no too";
    // Neither answer of no has closed the window; the yes below adds the single close message.
    EXPECT_EQ(count_window_messages(WINDOW_CLOSE), 0);
    press(key(ACTION_QUIT_GAME));
    press(yes_key);
    EXPECT_EQ(count_window_messages(WINDOW_CLOSE), 1);
}

TEST_F(QuitPromptTest, OnTheTeamMenuTheQuitKeyClosesAtOnce)
{
    // Sets up the team menu as it stands before joining, where there is no game to leave and the
    // quit key needs no answer.
    screen_state = SCREEN_TEAM_SELECT;
    client_state.not_joined = 1;
    client_state.team_menu_open = 1;
    press(key(ACTION_QUIT_GAME));
    EXPECT_EQ(client_state.quit_prompt_open, 0);
    EXPECT_EQ(count_window_messages(WINDOW_CLOSE), 1);
}
