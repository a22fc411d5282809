#pragma once
#include <cstddef>

// The server's console: one reader of standard input serves both the
// interactive set-up (whole lines) and the operator's keys in the tick loop,
// so piped input is never lost between the two. A terminal is switched to
// raw mode (no line editing, no echo, signals kept) only between
// begin_console_keys and end_console_keys, and is restored on every exit.

constexpr int CONSOLE_KEY_NONE = -1;
constexpr int CONSOLE_KEY_ENTER = 13;
constexpr int CONSOLE_KEY_BACKSPACE = 8;

// Reads from fd instead of standard input (tests); forgets buffered input.
void set_console_input(int fd);

// 1 when standard input is a terminal.
int is_console_terminal();

// Raw mode on a terminal and SIGINT/SIGTERM caught as a stop request, for
// the time the tick loop runs. end_console_keys restores both.
void begin_console_keys();
void end_console_keys();

// 1 once SIGINT or SIGTERM arrived while the keys were read.
int console_stop_requested();

// 1 when a byte can be taken without waiting. At the end of piped input it
// stays 0 for good.
int console_key_waiting();

// The next key without waiting: Enter (line ends) 13, Backspace (127 or 8) 8,
// any other byte as it is; escape sequences (arrow and function keys) are
// dropped whole. CONSOLE_KEY_NONE when nothing is waiting.
int read_console_key();

// Waits for the next line of input and copies at most size - 1 characters of
// it into out (NUL-terminated), discarding the rest of the line and a
// trailing carriage return. Returns the characters kept, or -1 at the end of
// input.
int read_console_line(char* out, size_t size);

// The console's "pause": on a terminal asks for Enter and waits for it;
// otherwise returns at once, so an unattended server never hangs.
void pause_console();
