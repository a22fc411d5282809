#pragma once

// The game window and what happens to it. dispatch_messages turns the
// system's events into WindowEvents for the installed window procedure, in
// the order they happened; key states and mouse movement are gathered on the
// way for read_keyboard and read_mouse_events.
enum WindowMessage {
    WINDOW_ACTIVATE_APP,      // the program gained (active 1) or lost (0) the focus
    WINDOW_ACTIVATE,          // the window became active (1) or inactive (0); follows ACTIVATE_APP
    WINDOW_MINIMIZE,          // minimised or hidden
    WINDOW_CLOSE,             // close box, a quit signal or request_quit: the close path runs once
    WINDOW_KEY_DOWN,          // scan_code, extended, repeat (auto-repeats come too)
    WINDOW_KEY_UP,            // scan_code, extended
    WINDOW_CHAR,              // character: the typed character, one byte of code page 1252
    WINDOW_MOUSE_BUTTON_DOWN, // button: 0 left, 1 right, 2 middle, 3 fourth
};

struct WindowEvent {
    int message;
    int active;
    int scan_code; // set-1 scan code 0..127 (0 for a key that has none)
    int extended;  // 1 for the extended keys (arrows, right Ctrl, keypad Enter...)
    int repeat;
    int character;
    int button;
};

using WindowProc = void (*)(const WindowEvent& event);

// The window titled "Kelmora": windowed with its client area width x height
// centred on the screen, or full screen on the desktop, topmost, covering the
// whole screen, with the width x height frame scaled to fill it (aspect kept,
// black bars where the shapes differ; mouse positions and movement come in
// frame pixels). The cursor is hidden. 1 when made.
int create_main_window(int width, int height, int windowed);
void destroy_main_window();
int main_window_exists();

void set_window_proc(WindowProc proc);

// Takes every waiting event. After WINDOW_CLOSE has gone to the window
// procedure the window is destroyed and quit_requested is set with
// quit_code 0; events still waiting then stay unread.
void dispatch_messages();

// Asks for the close path at the next dispatch_messages (as the close box).
void request_quit();

// Ends the message loop at the next dispatch_messages with this code,
// without the close path.
void post_quit_message(int code);

extern int quit_requested;
extern int quit_code;

// The cursor's display counter: shown while it is 0 or more. Each call adds
// 1 (show) or takes 1 away and returns the new count.
int show_cursor(int show);

// Moves the cursor to the window's centre, unless the mouse is in relative
// mode (which needs no re-centring); the movement the jump makes is not
// reported as mouse motion.
void center_cursor();
