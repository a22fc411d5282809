#pragma once
// A display of its own for tests that drive the real client in a window:
// an Xvfb server, the key presses and mouse movements a person makes
// (through the XTEST extension), and pictures of what the screen shows.
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

struct _XDisplay;

struct XSession {
    pid_t server_pid = -1;
    int display_number = -1;
    _XDisplay* display = nullptr;
    int width = 0, height = 0;

    ~XSession();
};

// Starts Xvfb with a screen of width x height (24-bit) on a display it
// picks itself and connects to it. 0, or 1 when Xvfb or XTEST is missing.
int start_x_session(XSession* session, int width, int height);
void stop_x_session(XSession* session);
// ":<n>", for the DISPLAY of a program shown on it.
std::string get_x_display_name(const XSession* session);

// Keys by the game's scan codes (the classic PC set-1 codes, extended keys
// with 0x80), as the key bindings name them.
void press_scan_code(XSession* session, int scan_code);
void release_scan_code(XSession* session, int scan_code);
// Press, hold for hold_ms, release.
void tap_scan_code(XSession* session, int scan_code, int hold_ms = 60);
// Types printable ASCII text key by key, with Shift where the character
// needs it.
void type_text(XSession* session, const std::string& text);

// Moves the pointer by (dx, dy) pixels in steps of at most step pixels,
// step_ms apart, as a hand moves a mouse.
void move_mouse_by(XSession* session, int dx, int dy, int step = 10, int step_ms = 16);
// Puts the pointer at a screen position.
void warp_pointer_to(XSession* session, int x, int y);
// Mouse buttons in X's numbering: 1 left, 2 middle, 3 right, 4 and 5 the wheel.
void press_mouse_button(XSession* session, int button);
void release_mouse_button(XSession* session, int button);
void click_mouse_button(XSession* session, int button, int hold_ms = 60);

// What the screen shows, as 0x00RRGGBB rows from the top. Empty on failure.
std::vector<uint32_t> capture_x_screen(XSession* session);
// The same written to path as a PNG. 0, or 1.
int save_x_screenshot(XSession* session, const std::string& path, std::vector<uint32_t>* pixels = nullptr);
