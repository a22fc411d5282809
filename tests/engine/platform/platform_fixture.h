/*
 * Gives each test a new 320 x 240 window with keyboard and mouse input, and empties every queue
 * before the test body starts. A test pushes SDL events through the helpers, calls
 * dispatch_messages() so the engine takes them in, and then looks at received_events or reads the
 * devices. The event list and the quit variables are global, so set-up resets them for each test.
 */
#pragma once
#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "engine/platform/keyboard.h"
#include "engine/platform/mouse.h"
#include "engine/platform/window.h"

// A headless window with keyboard and mouse, and a window procedure that
// keeps every event it is given. Tests push SDL events as the system would.
inline std::vector<WindowEvent> received_events;

inline void record_window_event(const WindowEvent& event)
{
    received_events.push_back(event);
}

class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        received_events.clear();
        quit_requested = 0;
        quit_code = 0;
        ASSERT_EQ(create_main_window(320, 240, 1), 1) << SDL_GetError();
        ASSERT_EQ(initdirectinput(), 1);
        ASSERT_EQ(init_keyboard(), 1);
        ASSERT_EQ(init_mouse(), 1);
        // The recorder goes in before the first dispatch, so the window's own opening events reach
        // it and are dropped by the second clear below, together with pending key and mouse input.
        set_window_proc(record_window_event);
        dispatch_messages(); // whatever the new window announced
        read_keyboard();
        drain_mouse();
        received_events.clear();
    }

    void TearDown() override
    {
        // Tear-down runs in exactly the reverse order of set-up, with the window last. Clearing
        // the procedure first keeps closing events out of the record.
        set_window_proc(nullptr);
        release_mouse();
        release_keyboard();
        release_directinput();
        destroy_main_window();
        // SDL's queue belongs to the process, so events left in it could reach the next test's
        // window.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        quit_requested = 0;
    }

    static void drain_mouse()
    {
        MouseEvent events[MOUSE_EVENT_BUFFER];
        int count = 0;
        read_mouse_events(events, MOUSE_EVENT_BUFFER, &count);
    }

    static void push_key(SDL_Scancode scancode, bool down, SDL_Keycode sym = SDLK_UNKNOWN, Uint16 mod = 0,
                         int repeat = 0)
    {
        SDL_Event e = {};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = static_cast<Uint8>(repeat);
        e.key.keysym.scancode = scancode;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
    }

    static void push_text(const char* utf8)
    {
        SDL_Event e = {};
        e.type = SDL_TEXTINPUT;
        // Text longer than SDL's fixed event array is cut off, but still ends in a null.
        SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
        SDL_PushEvent(&e);
    }

    static void push_window_event(Uint8 which)
    {
        SDL_Event e = {};
        e.type = SDL_WINDOWEVENT;
        e.window.event = which;
        SDL_PushEvent(&e);
    }

    static std::vector<int> received_characters()
    {
        std::vector<int> chars;
        for (const WindowEvent& e : received_events)
            if (e.message == WINDOW_CHAR)
                chars.push_back(e.character);
        return chars;
    }

    static int count_messages(int message)
    {
        int n = 0;
        for (const WindowEvent& e : received_events)
            n += e.message == message;
        return n;
    }
};
