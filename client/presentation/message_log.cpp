#include "client/presentation/message_log.h"

// Pushing and drawing the lines come with the chat log and kill feed.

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
