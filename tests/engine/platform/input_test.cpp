/*
 * Pushes made-up SDL events into the queue and checks how they reach the game as key states,
 * window messages, characters and mouse records. Nothing arrives until dispatch_messages runs.
 * After that, window messages are found in received_events, read_keyboard refreshes the key
 * tables, and read_mouse_events drains the buffered mouse records. The later tests cover focus
 * loss, the ways of quitting, key names and the cursor counter.
 */
#include <cstring>

#include "tests/engine/platform/platform_fixture.h"

namespace {

using InputTest = PlatformTest;

TEST_F(InputTest, KeyStatesUseSetOneScanCodes)
{
    struct Case {
        SDL_Scancode scancode;
        int code;
    };
    const Case cases[] = {
        {SDL_SCANCODE_ESCAPE, 0x01}, {SDL_SCANCODE_W, 0x11},  {SDL_SCANCODE_SPACE, 0x39},
        {SDL_SCANCODE_LSHIFT, 0x2A}, {SDL_SCANCODE_F12, 0x58}, {SDL_SCANCODE_UP, 0xC8},
        {SDL_SCANCODE_RCTRL, 0x9D},  {SDL_SCANCODE_RALT, 0xB8}, {SDL_SCANCODE_KP_ENTER, 0x9C},
        {SDL_SCANCODE_KP_8, 0x48},   {SDL_SCANCODE_DELETE, 0xD3},
    };
    // The tables are indexed by scan code, with 0x80 added for extended keys: the up arrow is 0xC8
    // while keypad 8 is 0x48. Each read_keyboard moves the current state into prev_key_state, so a
    // press shows as down now and up before, and a release as the reverse.
    for (const Case& c : cases) {
        push_key(c.scancode, true);
        dispatch_messages();
        read_keyboard();
        EXPECT_EQ(key_state[c.code], KEY_IS_DOWN) << c.code;
        EXPECT_EQ(prev_key_state[c.code], 0) << c.code;
        push_key(c.scancode, false);
        dispatch_messages();
        read_keyboard();
        EXPECT_EQ(key_state[c.code], 0) << c.code;
        EXPECT_EQ(prev_key_state[c.code], KEY_IS_DOWN) << c.code;
    }
}

TEST_F(InputTest, ConsumedKeyStaysClearUntilPressedAgain)
{
    push_key(SDL_SCANCODE_SPACE, true);
    dispatch_messages();
    read_keyboard();
    ASSERT_EQ(key_state[0x39], KEY_IS_DOWN);
    key_state[0x39] = 0; // the game took the press
    // The last argument marks the event as an auto-repeat. A repeat must not set the state again,
    // or a held key would trigger its action over and over.
    push_key(SDL_SCANCODE_SPACE, true, SDLK_SPACE, 0, 1); // auto-repeat
    dispatch_messages();
    read_keyboard();
    EXPECT_EQ(key_state[0x39], 0);
    // Release and press arrive in the same dispatch, and the new press still counts.
    push_key(SDL_SCANCODE_SPACE, false);
    push_key(SDL_SCANCODE_SPACE, true);
    dispatch_messages();
    read_keyboard();
    EXPECT_EQ(key_state[0x39], KEY_IS_DOWN);
}

TEST_F(InputTest, KeyMessagesCarryScanCodeExtendedFlagAndRepeats)
{
    push_key(SDL_SCANCODE_RCTRL, true);
    push_key(SDL_SCANCODE_A, true, SDLK_a);
    push_key(SDL_SCANCODE_A, true, SDLK_a, 0, 1);
    push_key(SDL_SCANCODE_A, false, SDLK_a);
    dispatch_messages();
    ASSERT_EQ(count_messages(WINDOW_KEY_DOWN), 3);
    std::vector<WindowEvent> keys;
    // Other kinds of message can stand between the key messages, so only the key ones are kept for
    // the checks by position.
    for (const WindowEvent& e : received_events)
        if (e.message == WINDOW_KEY_DOWN || e.message == WINDOW_KEY_UP)
            keys.push_back(e);
    ASSERT_EQ(keys.size(), 4u);
    // A message splits the code that the tables keep whole: right Ctrl is 0x9D there, and here
    // 0x1D plus the extended flag.
    EXPECT_EQ(keys[0].scan_code, 0x1D);
    EXPECT_EQ(keys[0].extended, 1);
    EXPECT_EQ(keys[1].scan_code, 0x1E);
    EXPECT_EQ(keys[1].extended, 0);
    EXPECT_EQ(keys[2].repeat, 1);
    EXPECT_EQ(keys[3].message, WINDOW_KEY_UP);
}

TEST_F(InputTest, TypedCharactersInTheGamesCodePage)
{
    push_text("a");
    push_text("Z9");
    push_text("\xC3\xA9");     // e acute, Latin-1 0xE9
    push_text("\xE2\x82\xAC"); // euro sign, 0x80 in code page 1252
    push_text("\xE2\x98\x83"); // a snowman has no byte: dropped
    dispatch_messages();
    EXPECT_EQ(received_characters(), (std::vector<int>{'a', 'Z', '9', 0xE9, 0x80}));
}

TEST_F(InputTest, EditingKeysAndControlLettersMakeCharacters)
{
    push_key(SDL_SCANCODE_BACKSPACE, true, SDLK_BACKSPACE);
    push_key(SDL_SCANCODE_TAB, true, SDLK_TAB);
    push_key(SDL_SCANCODE_RETURN, true, SDLK_RETURN);
    push_key(SDL_SCANCODE_KP_ENTER, true, SDLK_KP_ENTER);
    push_key(SDL_SCANCODE_ESCAPE, true, SDLK_ESCAPE);
    push_key(SDL_SCANCODE_A, true, SDLK_a, KMOD_LCTRL);
    push_key(SDL_SCANCODE_Z, true, SDLK_z, KMOD_RCTRL);
    push_key(SDL_SCANCODE_UP, true, SDLK_UP); // no character
    dispatch_messages();
    // Ctrl with a letter gives the letter's place in the alphabet, so A is 1 and Z is 26, with
    // either Ctrl key. Both Enter keys give 13.
    EXPECT_EQ(received_characters(), (std::vector<int>{8, 9, 13, 13, 27, 1, 26}));
    // Each character follows the press of its key.
    ASSERT_GE(received_events.size(), 2u);
    EXPECT_EQ(received_events[0].message, WINDOW_KEY_DOWN);
    EXPECT_EQ(received_events[1].message, WINDOW_CHAR);
}

TEST_F(InputTest, MouseMotionWheelAndButtonsInTheGamesNumbering)
{
    SDL_Event e = {};
    e.type = SDL_MOUSEMOTION;
    e.motion.xrel = 5;
    e.motion.yrel = -3;
    SDL_PushEvent(&e);
    e = {};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = 2;
    SDL_PushEvent(&e);
    // The event is reused, so it is still a wheel event; only the amount and the direction change.
    e.wheel.y = 1;
    e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    SDL_PushEvent(&e);
    // SDL numbers the middle button before the right one, while the game has left 0, right 1,
    // middle 2 and the first extra button 3.
    const Uint8 buttons[] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE, SDL_BUTTON_X1};
    for (Uint8 b : buttons) {
        e = {};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = b;
        e.button.state = SDL_PRESSED;
        SDL_PushEvent(&e);
    }
    e = {};
    e.type = SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_RIGHT;
    SDL_PushEvent(&e);
    dispatch_messages();

    MouseEvent events[MOUSE_EVENT_BUFFER];
    int count = 0;
    ASSERT_EQ(read_mouse_events(events, MOUSE_EVENT_BUFFER, &count), MOUSE_READ_DONE);
    struct Expected {
        int kind, button, value;
    };
    // One motion event becomes two records, one for each axis. A wheel notch counts 120, so 2
    // notches give 240, and a flipped notch gives -120. A button's value is 0x80 when pressed and
    // 0 when released.
    const Expected expected[] = {
        {MOUSE_MOVE_X, 0, 5},   {MOUSE_MOVE_Y, 0, -3},  {MOUSE_WHEEL, 0, 240}, {MOUSE_WHEEL, 0, -120},
        {MOUSE_BUTTON, 0, 0x80}, {MOUSE_BUTTON, 1, 0x80}, {MOUSE_BUTTON, 2, 0x80}, {MOUSE_BUTTON, 3, 0x80},
        {MOUSE_BUTTON, 1, 0},
    };
    ASSERT_EQ(count, 9);
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(events[i].kind, expected[i].kind) << i;
        EXPECT_EQ(events[i].button, expected[i].button) << i;
        EXPECT_EQ(events[i].value, expected[i].value) << i;
    }
    // Button presses are reported twice, as mouse records and as window messages.
    EXPECT_EQ(count_messages(WINDOW_MOUSE_BUTTON_DOWN), 4);
    ASSERT_EQ(read_mouse_events(events, MOUSE_EVENT_BUFFER, &count), MOUSE_READ_DONE);
    EXPECT_EQ(count, 0); // a read takes what it returns
}

TEST_F(InputTest, ReadTakesAtMostWhatIsAskedAndKeepsTheRest)
{
    for (int i = 1; i <= 5; ++i) {
        SDL_Event e = {};
        e.type = SDL_MOUSEMOTION;
        // Only x moves, and an axis without movement makes no record, so the five events give five
        // records.
        e.motion.xrel = i;
        SDL_PushEvent(&e);
    }
    dispatch_messages();
    MouseEvent events[3];
    int count = 0;
    read_mouse_events(events, 3, &count);
    ASSERT_EQ(count, 3);
    // The first read returns movements 1 to 3 and the second 4 and 5, so the order is kept across
    // reads.
    EXPECT_EQ(events[2].value, 3);
    read_mouse_events(events, 3, &count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(events[0].value, 4);
}

TEST_F(InputTest, FocusChangesReportActivationReleaseKeysAndLoseTheMouse)
{
    push_key(SDL_SCANCODE_W, true);
    push_window_event(SDL_WINDOWEVENT_FOCUS_LOST);
    dispatch_messages();
    read_keyboard();
    EXPECT_EQ(key_state[0x11], 0); // a key held while the focus left is not stuck down
    ASSERT_EQ(count_messages(WINDOW_ACTIVATE_APP), 1);
    ASSERT_EQ(count_messages(WINDOW_ACTIVATE), 1);
    MouseEvent events[4];
    int count = 0;
    // After the focus is lost, reads fail until the mouse is acquired again.
    EXPECT_EQ(read_mouse_events(events, 4, &count), MOUSE_INPUT_LOST);
    EXPECT_EQ(acquire_mouse(), 1);
    EXPECT_EQ(read_mouse_events(events, 4, &count), MOUSE_READ_DONE);

    received_events.clear();
    push_window_event(SDL_WINDOWEVENT_FOCUS_GAINED);
    push_window_event(SDL_WINDOWEVENT_MINIMIZED);
    dispatch_messages();
    // Gaining the focus makes two messages, WINDOW_ACTIVATE_APP first and then WINDOW_ACTIVATE,
    // and minimizing adds the third.
    ASSERT_EQ(received_events.size(), 3u);
    EXPECT_EQ(received_events[0].message, WINDOW_ACTIVATE_APP);
    EXPECT_EQ(received_events[0].active, 1);
    EXPECT_EQ(received_events[1].message, WINDOW_ACTIVATE);
    EXPECT_EQ(received_events[1].active, 1);
    EXPECT_EQ(received_events[2].message, WINDOW_MINIMIZE);

    set_input_active(0);
    EXPECT_EQ(read_mouse_events(events, 4, &count), MOUSE_INPUT_LOST);
    // Turning input back on is enough here; no separate acquire_mouse call is needed.
    set_input_active(1);
    EXPECT_EQ(read_mouse_events(events, 4, &count), MOUSE_READ_DONE);
}

TEST_F(InputTest, CloseRunsOnceThenTheLoopEnds)
{
    SDL_Event quit = {};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    // The second quit event must not cause a second close message.
    SDL_PushEvent(&quit);
    push_key(SDL_SCANCODE_A, true);
    dispatch_messages();
    EXPECT_EQ(count_messages(WINDOW_CLOSE), 1);
    EXPECT_EQ(count_messages(WINDOW_KEY_DOWN), 0); // nothing after the close
    EXPECT_EQ(quit_requested, 1);
    EXPECT_EQ(quit_code, 0);
    EXPECT_EQ(main_window_exists(), 0);
    // Dispatching again with the window gone does nothing more.
    dispatch_messages();
    EXPECT_EQ(count_messages(WINDOW_CLOSE), 1);
}

TEST_F(InputTest, RequestQuitTakesTheClosePath)
{
    request_quit();
    EXPECT_EQ(quit_requested, 0); // only at the next dispatch
    dispatch_messages();
    EXPECT_EQ(count_messages(WINDOW_CLOSE), 1);
    EXPECT_EQ(quit_requested, 1);
    EXPECT_EQ(quit_code, 0);
}

TEST_F(InputTest, QuitMessageEndsTheLoopWithItsCodeAndNoClose)
{
    // Unlike request_quit, this sets the exit code directly and leaves the window open.
    post_quit_message(3);
    dispatch_messages();
    EXPECT_EQ(quit_requested, 1);
    EXPECT_EQ(quit_code, 3);
    EXPECT_EQ(count_messages(WINDOW_CLOSE), 0);
    EXPECT_EQ(main_window_exists(), 1);
}

TEST_F(InputTest, KeyNamesAreCutToFourBytes)
{
    char name[4];
    get_key_name(57, name);
    // Scan code 57 is the space bar, whose name fills the whole buffer, so the string must be
    // built with an explicit length. Shorter names do end in a NUL.
    EXPECT_EQ(std::string(name, 4), "Spac"); // no terminating NUL
    get_key_name(0x1E, name);
    EXPECT_STREQ(name, "A");
    get_key_name(0xC8, name);
    EXPECT_STREQ(name, "Up");
    get_key_name(0x54, name); // no key there
    EXPECT_EQ(name[0], 0);
    get_key_name(-1, name);
    EXPECT_EQ(name[0], 0);
    EXPECT_EQ(get_scan_code_of_key('Y'), 0x15);
    EXPECT_EQ(get_scan_code_of_key('1'), 0x02);
    // A character with no matching key gives 0, so callers can tell it from a real code.
    EXPECT_EQ(get_scan_code_of_key('#'), 0);
}

TEST_F(InputTest, CursorCountAsTheSystemKeepsIt)
{
    // show_cursor adds or takes one and returns the new count, so start already includes this
    // first call.
    int start = show_cursor(1);
    EXPECT_EQ(show_cursor(1), start + 1);
    EXPECT_EQ(show_cursor(0), start);
    EXPECT_EQ(show_cursor(0), start - 1);
    // Each call lowers the count by one, so the loop ends when it reaches -1.
    while (show_cursor(0) >= 0) {
    }
    center_cursor(); // no crash on a headless window
}

} // namespace
