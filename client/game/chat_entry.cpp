/*
 * Drives the typed chat line by client_state.chat_mode: 0 is closed, 1 writes to everybody, 2 to
 * the team. open_chat_line leaves 0, edit_chat_line changes the text one character at a time and
 * goes back to 0 on Escape or Enter. The text itself carries the '_' cursor as its last character,
 * so edits move it and sending cuts it off.
 */
#include "client/game/chat_entry.h"

#include <cstring>

#include "client/game/client_state.h"
#include "client/game/key_checks.h"
#include "client/game/local_messages.h"
#include "client/game/movement_input.h"
#include "engine/platform/sound.h"
#include "shared/messages.h"

namespace {

constexpr int CHAR_BACKSPACE = 8;
constexpr int CHAR_ENTER = 13;
constexpr char CURSOR = '_';
// Typed characters and the cursor; the NUL fills the last byte.
constexpr size_t CHAT_LINE_LENGTH = CHAT_TEXT_SIZE - 1;

void start_line(int32_t mode, const char* start)
{
    client_state.chat_mode = mode;
    char* text = client_state.chat_text;
    const size_t n = strlen(start);
    memcpy(text, start, n);
    text[n] = CURSOR;
    text[n + 1] = '\0';
}

// Needs at least the cursor in the text, as the last character is cut without a test.
void send_line()
{
    char* text = client_state.chat_text;
    text[strlen(text) - 1] = '\0';
    send_chat_line(text, client_state.chat_mode == 2 ? CHAT_TEAM : CHAT_ALL);
    play_sound("wav/chat.wav", -700);
}

} // namespace

int edit_chat_line(int k)
{
    if (client_state.chat_mode == 0)
        return 0;
    if (is_key_down(KEY_ESCAPE_CODE)) {
        // Cleared so that the same press does not act again elsewhere.
        clear_key(KEY_ESCAPE_CODE);
        client_state.chat_mode = 0;
        return 1;
    }
    if (k == 0)
        return 1;
    char* text = client_state.chat_text;
    // The line always ends in the cursor; n counts it.
    const size_t n = strnlen(text, CHAT_LINE_LENGTH);
    if (n == 0) {
        start_line(client_state.chat_mode, "");
        return 1;
    }
    if (k == CHAR_BACKSPACE) {
        if (n > 1) {
            text[n - 2] = CURSOR;
            text[n - 1] = '\0';
        }
        return 1;
    }
    if (k == CHAR_ENTER) {
        if (n > 1)
            send_line();
        client_state.chat_mode = 0;
        return 1;
    }
    // At n = 79 the typed character goes to index 78, the cursor to 79 and the NUL to 80; at n =
    // 80 further characters are dropped.
    if (n < CHAT_LINE_LENGTH) {
        text[n - 1] = (char)k;
        text[n] = CURSOR;
        text[n + 1] = '\0';
    }
    return 1;
}

int open_chat_line(int k)
{
    switch (k) {
    case 't':
    case 'T': start_line(1, ""); break;
    case 'y':
    case 'Y': start_line(2, ""); break;
    case '/': start_line(1, "/"); break;
    default: return 0;
    }
    // He stops while he types.
    release_input_flags();
    return 1;
}
