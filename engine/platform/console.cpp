/*
 * Reads bytes from one descriptor into a shared buffer and hands them out either as single keys or
 * as whole lines. Both readers refill through fill_console_input, keys without waiting and lines
 * for as long as it takes, and both take from input_start, so either can go on where the other
 * stopped. Between begin_console_keys and end_console_keys a terminal is raw, and SIGINT and
 * SIGTERM merely set a flag for callers to poll.
 */
#include "engine/platform/console.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <poll.h>
#include <termios.h>
#include <unistd.h>

static int input_fd = STDIN_FILENO;
static unsigned char input_buffer[4096];
// The unread bytes are input_buffer[input_start..input_end). Once input_ended is set, nothing more
// is read until set_console_input clears it.
static size_t input_start = 0;
static size_t input_end = 0;
static int input_ended = 0;

// Where an escape sequence stands: none, after ESC, inside "ESC [", or
// waiting for the one byte after "ESC O".
enum EscapeState { ESCAPE_NONE, ESCAPE_STARTED, ESCAPE_CSI, ESCAPE_SS3 };
// Kept between calls, so a sequence split over two reads is still dropped whole.
static EscapeState escape_state = ESCAPE_NONE;

static int raw_mode_on = 0;
static int restore_registered = 0;
static termios saved_terminal;

static volatile sig_atomic_t stop_signal_seen = 0;
static int stop_signals_on = 0;
static struct sigaction saved_int_action;
static struct sigaction saved_term_action;

void set_console_input(int fd)
{
    input_fd = fd;
    input_start = input_end = 0;
    input_ended = 0;
    escape_state = ESCAPE_NONE;
}

int is_console_terminal()
{
    return isatty(input_fd) ? 1 : 0;
}

static void restore_terminal()
{
    if (raw_mode_on) {
        tcsetattr(input_fd, TCSANOW, &saved_terminal);
        // Cleared so that the atexit call does nothing after end_console_keys has already restored
        // the terminal.
        raw_mode_on = 0;
    }
}

static void handle_stop_signal(int)
{
    stop_signal_seen = 1;
}

void begin_console_keys()
{
    stop_signal_seen = 0;
    // A second call must not save our own handler as the one to restore.
    if (!stop_signals_on) {
        struct sigaction action;
        memset(&action, 0, sizeof action);
        action.sa_handler = handle_stop_signal;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &saved_int_action);
        sigaction(SIGTERM, &action, &saved_term_action);
        stop_signals_on = 1;
    }
    if (raw_mode_on || !is_console_terminal() || tcgetattr(input_fd, &saved_terminal) != 0)
        return;
    termios raw = saved_terminal;
    // Ctrl-C keeps raising SIGINT, which stops the server like quit.
    raw.c_lflag &= ~(tcflag_t)(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(input_fd, TCSANOW, &raw) != 0)
        return;
    raw_mode_on = 1;
    if (!restore_registered) {
        // An exit from anywhere (a fatal error, an embedding program's own
        // exit) still hands the operator a working terminal.
        atexit(restore_terminal);
        restore_registered = 1;
    }
}

void end_console_keys()
{
    restore_terminal();
    if (stop_signals_on) {
        sigaction(SIGINT, &saved_int_action, nullptr);
        sigaction(SIGTERM, &saved_term_action, nullptr);
        stop_signals_on = 0;
    }
}

int console_stop_requested()
{
    return stop_signal_seen ? 1 : 0;
}

// Reads what has arrived, waiting up to timeout_ms (-1: until something
// arrives). Returns 1 when bytes were added.
static int fill_console_input(int timeout_ms)
{
    if (input_ended)
        return 0;
    // Unread bytes move to the front so that the free space lies in one piece behind them; a full
    // buffer then means 4096 unread bytes.
    if (input_start > 0) {
        memmove(input_buffer, input_buffer + input_start, input_end - input_start);
        input_end -= input_start;
        input_start = 0;
    }
    if (input_end == sizeof input_buffer)
        return 0;
    pollfd waiting = {input_fd, POLLIN, 0};
    int ready = poll(&waiting, 1, timeout_ms);
    if (ready < 0 && errno != EINTR) {
        input_ended = 1;
        return 0;
    }
    // A timeout and an interrupting signal both count as nothing arrived, without ending the
    // input.
    if (ready <= 0)
        return 0;
    ssize_t got = read(input_fd, input_buffer + input_end, sizeof input_buffer - input_end);
    if (got > 0) {
        input_end += (size_t)got;
        return 1;
    }
    // read gives 0 at the end of input; an interrupted or would-block read can be tried again.
    if (got == 0 || (errno != EINTR && errno != EAGAIN))
        input_ended = 1;
    return 0;
}

int console_key_waiting()
{
    if (input_start < input_end)
        return 1;
    fill_console_input(0);
    return input_start < input_end ? 1 : 0;
}

// One byte as a key, or CONSOLE_KEY_NONE while it belongs to an escape
// sequence.
static int translate_console_byte(unsigned char c)
{
    switch (escape_state) {
    case ESCAPE_STARTED:
        // A second ESC starts a new sequence; a byte that continues none is dropped along with the
        // ESC before it. The up arrow, ESC [ A, passes through STARTED and CSI and ends at the A.
        escape_state = c == '[' ? ESCAPE_CSI : c == 'O' ? ESCAPE_SS3 : c == 0x1B ? ESCAPE_STARTED : ESCAPE_NONE;
        return CONSOLE_KEY_NONE;
    case ESCAPE_CSI:
        // Parameters and intermediates run on; any other byte ends it.
        if (c < 0x20 || c > 0x3F)
            escape_state = ESCAPE_NONE;
        return CONSOLE_KEY_NONE;
    case ESCAPE_SS3:
        escape_state = ESCAPE_NONE;
        return CONSOLE_KEY_NONE;
    case ESCAPE_NONE:
        break;
    }
    if (c == 0x1B) {
        escape_state = ESCAPE_STARTED;
        return CONSOLE_KEY_NONE;
    }
    if (c == '\n' || c == '\r')
        return CONSOLE_KEY_ENTER;
    if (c == 127 || c == 8)
        return CONSOLE_KEY_BACKSPACE;
    return c;
}

int read_console_key()
{
    while (console_key_waiting()) {
        int key = translate_console_byte(input_buffer[input_start++]);
        if (key != CONSOLE_KEY_NONE)
            return key;
    }
    return CONSOLE_KEY_NONE;
}

int read_console_line(char* out, size_t size)
{
    size_t kept = 0;
    // Tells an empty line, which returns 0, from the end of input, which returns -1.
    int any = 0;
    for (;;) {
        if (input_start == input_end) {
            // A caught signal breaks off the poll below, and this test then ends the wait.
            if (input_ended || stop_signal_seen)
                break;
            fill_console_input(-1);
            continue;
        }
        unsigned char c = input_buffer[input_start++];
        any = 1;
        if (c == '\n')
            break;
        // Leaves room for the NUL: size 4 keeps abc of abcdef, and the rest is read and thrown
        // away.
        if (kept + 1 < size)
            out[kept++] = (char)c;
    }
    if (!any)
        return -1;
    if (kept > 0 && out[kept - 1] == '\r')
        kept--;
    if (size > 0)
        out[kept] = '\0';
    return (int)kept;
}

void pause_console()
{
    if (!is_console_terminal())
        return;
    printf("Press Enter to continue . . .\n");
    // Puts the prompt out before the wait, however stdout is buffered.
    fflush(stdout);
    char line[8];
    read_console_line(line, sizeof line);
}
