#pragma once
#include <cstdint>

// The chat log and the kill feed: six lines each, entry 0 the newest.
constexpr int MESSAGE_LINE_SIZE = 112;
constexpr int MESSAGE_LOG_LINES = 6;
constexpr int MESSAGE_TEXT_BUFFER = 288;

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
extern char message_text[MESSAGE_TEXT_BUFFER];

// Empties the text of every line of both logs.
void clear_message_logs();
