#pragma once
#include <cstdint>

// The chat log and the kill feed: six lines each, entry 0 the newest.
constexpr int MESSAGE_LINE_SIZE = 112;
constexpr int MESSAGE_LOG_LINES = 6;
constexpr int MESSAGE_TEXT_BUFFER = 288;
constexpr double MESSAGE_LINE_SECONDS = 10.0;

// Colour classes of a line.
constexpr int32_t LINE_TEAM_0 = 0;
constexpr int32_t LINE_TEAM_1 = 1;
constexpr int32_t LINE_CHAT = 2;   // white
constexpr int32_t LINE_SYSTEM = 3; // red
constexpr int32_t LINE_KILL_TEAM_0 = 4;
constexpr int32_t LINE_KILL_TEAM_1 = 5;
constexpr int32_t LINE_KILL_OTHER = 6; // red

struct MessageLine {
    char text[MESSAGE_LINE_SIZE]; // empty: a free line
    int32_t kind;
    double expiry;
};

struct MessageLog {
    MessageLine lines[MESSAGE_LOG_LINES];
};

extern MessageLog chat_log;
extern MessageLog kill_feed;
// The shared buffer a line or a HUD number is formatted into before use.
extern char message_text[MESSAGE_TEXT_BUFFER];

// Empties the text of every line of both logs.
void clear_message_logs();

// Moves every line one place down (the oldest is lost) and puts the text,
// cut to 111 characters, in entry 0 with the kind; it expires 10 s from now.
void push_log_line(MessageLog* log, const char* text, int32_t kind);
// Into chat_log with kind 3.
void push_system_line(const char* text);
// Into kill_feed.
void push_kill_line(const char* text, int32_t kind);
// message_text into chat_log.
void push_chat_text(int32_t kind);

// Draw the logs into the bound frame with the 6 x 8 font, newest line on
// top; a line is tested for its expiry only here: an expired line is freed
// and not drawn. A kind without a colour keeps its row and shows nothing.
// The kill feed at the top left; the chat log at the bottom left, with the
// prompt and the typed text above it while a chat line is being typed.
void draw_kill_feed();
void draw_chat_log();
