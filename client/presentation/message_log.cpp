/*
 * Keeps two short lists of timed text lines and draws them over the game. New text enters at entry
 * 0 through push_log_line and pushes the older lines down; drawing skips empty lines and empties
 * those whose time has run out. The line's kind picks its colour, and each log shows just its own
 * range of kinds, so a line pushed with a kind of the other log stays unseen.
 */
#include "client/presentation/message_log.h"

#include <cstring>

#include "client/game/client_config.h"
#include "client/game/client_state.h"
#include "client/game/game_modes.h"
#include "engine/render/text_6x8.h"
#include "shared/clock.h"
#include "shared/language.h"
#include "shared/language_text_names.h"

MessageLog chat_log;
MessageLog kill_feed;
char message_text[MESSAGE_TEXT_BUFFER];

void clear_message_logs()
{
    // An empty text marks a line as free, so kind and expiry can keep their old values.
    for (MessageLine& line : chat_log.lines)
        line.text[0] = 0;
    for (MessageLine& line : kill_feed.lines)
        line.text[0] = 0;
}

void push_log_line(MessageLog* log, const char* text, int32_t kind)
{
    // The ranges overlap, hence memmove. The text must not point into this log's own lines, since
    // the shift happens before it is copied.
    memmove(&log->lines[1], &log->lines[0], sizeof(MessageLine) * (MESSAGE_LOG_LINES - 1));
    MessageLine& line = log->lines[0];
    // A null text becomes an empty line, which still takes entry 0 and pushes the oldest line out.
    const size_t length = text ? strnlen(text, MESSAGE_LINE_SIZE - 1) : 0;
    memcpy(line.text, text ? text : "", length);
    line.text[length] = 0;
    line.kind = kind;
    // A line pushed at 50.0 expires at 60.0 and is still drawn at exactly 60.0, because draw_log
    // tests for strictly less.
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
    // The buffer is shared and filled by others, so its end is closed before it is read as a
    // string. The caller must format the line into it just before this call.
    message_text[MESSAGE_TEXT_BUFFER - 1] = 0;
    push_log_line(&chat_log, message_text, kind);
}

namespace {

constexpr int LOG_X = 12;
constexpr int LOG_ROW = 10;
constexpr uint32_t LOG_WHITE = 0xFFFFFF;
constexpr uint32_t LOG_RED = 0xFF0000;

// 1 with the colour of a line's kind, 0 for a kind the log does not show.
int get_line_color(int32_t kind, uint32_t* color)
{
    switch (kind) {
    case LINE_TEAM_0:
    case LINE_KILL_TEAM_0:
        *color = teams[0].color;
        return 1;
    case LINE_TEAM_1:
    case LINE_KILL_TEAM_1:
        *color = teams[1].color;
        return 1;
    case LINE_CHAT:
        *color = LOG_WHITE;
        return 1;
    case LINE_SYSTEM:
    case LINE_KILL_OTHER:
        *color = LOG_RED;
        return 1;
    default:
        return 0;
    }
}

// The lines of kinds first..last (the log's own kinds), entry e at
// y0 + LOG_ROW x e.
void draw_log(MessageLog* log, int y0, int32_t first, int32_t last)
{
    for (int e = 0; e < MESSAGE_LOG_LINES; e++) {
        MessageLine& line = log->lines[e];
        if (line.text[0] == 0)
            continue;
        // The expiry test comes before the kind test, so lines that are not shown are freed in
        // time too.
        if (line.expiry < game_time) {
            line.text[0] = 0;
            continue;
        }
        uint32_t color = 0;
        if (line.kind < first || line.kind > last || !get_line_color(line.kind, &color))
            continue;
        line.text[MESSAGE_LINE_SIZE - 1] = 0;
        // The row follows the entry number, so a skipped line leaves a gap and the others keep
        // their places.
        draw_text_6x8(LOG_X, y0 + LOG_ROW * e, color, line.text);
    }
}

} // namespace

void draw_kill_feed()
{
    draw_log(&kill_feed, 22, LINE_KILL_TEAM_0, LINE_KILL_OTHER);
}

void draw_chat_log()
{
    const int h = client_config.screen_height;
    if (client_state.chat_mode != 0) {
        // Mode 1 is chat to all; any other non-zero mode gets the team prompt.
        const int text = client_state.chat_mode == 1 ? TEXT_CHAT_PROMPT_ALL : TEXT_CHAT_PROMPT_TEAM;
        draw_text_6x8(LOG_X, h - 110, LOG_WHITE, get_language_string(text));
        char typed[CHAT_TEXT_SIZE];
        const size_t length = strnlen(client_state.chat_text, CHAT_TEXT_SIZE - 1);
        memcpy(typed, client_state.chat_text, length);
        typed[length] = 0;
        draw_text_6x8(LOG_X, h - 100, LOG_WHITE, typed);
    }
    // On a screen 600 high the prompt is at 490, the typed text at 500 and the six log rows at 510
    // to 560.
    draw_log(&chat_log, h - 90, LINE_TEAM_0, LINE_SYSTEM);
}
