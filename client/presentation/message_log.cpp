#include "client/presentation/message_log.h"

#include <cstring>

#include "shared/clock.h"

// The drawing of the two logs comes with the game frame.

MessageLog chat_log;
MessageLog kill_feed;
char message_text[MESSAGE_TEXT_BUFFER];

void clear_message_logs()
{
    for (MessageLine& line : chat_log.lines)
        line.text[0] = 0;
    for (MessageLine& line : kill_feed.lines)
        line.text[0] = 0;
}

void push_log_line(MessageLog* log, const char* text, int32_t kind)
{
    memmove(&log->lines[1], &log->lines[0], sizeof(MessageLine) * (MESSAGE_LOG_LINES - 1));
    MessageLine& line = log->lines[0];
    const size_t length = text ? strnlen(text, MESSAGE_LINE_SIZE - 1) : 0;
    memcpy(line.text, text ? text : "", length);
    line.text[length] = 0;
    line.kind = kind;
    line.expiry = game_time + MESSAGE_LINE_SECONDS;
}

void push_system_line(const char* text)
{
    push_log_line(&chat_log, text, LINE_SYSTEM);
}

void push_kill_line(const char* text, int32_t kind)
{
    push_log_line(&kill_feed, text, kind);
}

void push_chat_text(int32_t kind)
{
    message_text[MESSAGE_TEXT_BUFFER - 1] = 0;
    push_log_line(&chat_log, message_text, kind);
}
