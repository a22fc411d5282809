/*
 * Routes the players' chat and builds the server's own texts. An incoming record gets its sender
 * and its last text byte overwritten before the text is read, then runs as a command or is relayed
 * at the length get_chat_length gives. Server texts share one builder and the same length rule.
 */
#include "server/chat.h"

#include "server/chat_commands.h"
#include "server/peer_send.h"
#include "server/remove_player.h"
#include "shared/message_readers.h"
#include "shared/player.h"

#include <cstdio>

constexpr int CHAT_FLOOD_LIMIT = 10;

int count_chat_message(int slot)
{
    // The count is tested before it is raised: at 10 the message still passes and leaves 11, and
    // the next one kicks.
    if (players[slot].spam_count++ > CHAT_FLOOD_LIMIT) {
        remove_player(REMOVE_KICK, slot);
        return 1;
    }
    return 0;
}

void handle_chat_message(int slot, ChatMessage* message)
{
    message->player = (uint8_t)slot;
    message->text[sizeof message->text - 1] = '\0';
    if (message->text[0] == '/') {
        run_chat_command(message, &players[slot]);
        return;
    }
    size_t length = (size_t)get_chat_length(message);
    if (message->type == CHAT_ALL)
        send_to_joined(message, length);
    else if (message->type == CHAT_TEAM)
        send_to_team(message, length, slot);
}

static ChatMessage make_server_text(const char* text)
{
    ChatMessage message{};
    message.id = MSG_CHAT_MESSAGE;
    message.player = MESSAGE_NO_PLAYER;
    message.type = CHAT_SYSTEM;
    snprintf(message.text, sizeof message.text, "%s", text);
    return message;
}

void send_server_text(int slot, const char* text)
{
    ChatMessage message = make_server_text(text);
    send_to_player(slot, &message, (size_t)get_chat_length(&message));
}

void send_server_text_to_all(const char* text)
{
    ChatMessage message = make_server_text(text);
    send_to_all_peers(&message, (size_t)get_chat_length(&message));
}
