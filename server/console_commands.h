#pragma once
// The operator console: keys typed at the server build a command line that
// Enter runs (kick, ban, admin, map, fog, quit, exit).

constexpr int CONSOLE_LINE_SIZE = 64; // 63 characters and a NUL

enum ConsoleCommand {
    CONSOLE_NO_COMMAND, // a line that matches no form (text 35)
    CONSOLE_KICK,
    CONSOLE_BAN,
    CONSOLE_ADMIN,
    CONSOLE_MAP,
    CONSOLE_FOG,
    CONSOLE_QUIT,
};

extern char console_line[CONSOLE_LINE_SIZE];

// Takes one waiting key and edits or runs the line. -1 after quit or exit,
// else 0.
int poll_console();

// Runs a command line: the first form that matches acts and replies.
ConsoleCommand run_console_line(const char* line);

// The map form: the map file of name (or the current map for "reset") is
// loaded ten seconds after the latest once-per-second step.
void change_map_later(const char* word);
