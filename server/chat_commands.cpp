/*
 * Parses the text after the slash and acts on it for the sender. A running vote is looked at
 * first, then the bare word help; anything else must be a word followed by the number of a
 * connected slot. Votekick and ping are open to everyone, while the remaining words need the
 * sender's admin flag.
 */
#include "server/chat_commands.h"

#include "server/admin.h"
#include "server/chat.h"
#include "server/command_numbers.h"
#include "server/player_slots.h"
#include "server/remove_player.h"
#include "server/vote_kick.h"
#include "shared/language.h"

#include <enet/enet.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

constexpr int COMMAND_WORD_SIZE = 64; // 63 characters and a NUL

// A word of at most 63 characters (after leading blanks) and a number
// after it; what follows the number is ignored. 1 when both are there.
int read_word_and_number(const char* command, char word[COMMAND_WORD_SIZE], int32_t* number)
{
    const char* at = command;
    while (isspace((unsigned char)*at))
        at++;
    int length = 0;
    while (at[length] && !isspace((unsigned char)at[length]) && length < COMMAND_WORD_SIZE - 1)
        length++;
    if (length == 0)
        return 0;
    memcpy(word, at, (size_t)length);
    word[length] = '\0';
    return read_command_number(at + length, number);
}

void reply_with_ping(const Player* sender, int32_t slot)
{
    // A slot without a peer is reported with a ping of 0.
    const ENetPeer* peer = static_cast<const ENetPeer*>(players[slot].peer);
    char text[MESSAGE_TEXT_SIZE];
    snprintf(text, sizeof text, "%s's ping: %ims", players[slot].name, peer ? (int)peer->roundTripTime : 0);
    send_server_text(sender->id, text);
}

// Checks no rights itself, so the caller must test the admin flag first; an unknown word does
// nothing.
void run_admin_command(const char* word, int32_t slot)
{
    if (strcmp(word, "kick") == 0)
        remove_player(REMOVE_KICK, slot);
    else if (strcmp(word, "ban") == 0)
        remove_player(REMOVE_BAN, slot);
    else if (strcmp(word, "admin") == 0)
        add_admin(slot);
}

} // namespace

void run_chat_command(const ChatMessage* message, const Player* sender)
{
    const char* command = message->text + 1;
    // Stands before the other forms because a yes vote carries no slot number and would fail the
    // word and number reading below.
    if (vote_kick.target >= 0 && command[0] != '\0' && command[0] == yes_no_letters[LETTER_YES_LOWER]) {
        count_yes_vote(sender->id);
        return;
    }
    // The whole text must match: "help" with a trailing blank goes on to the reading below and is
    // dropped for lack of a number.
    if (strcmp(command, "help") == 0) {
        send_server_text(sender->id, "General Commands: ping #, votekick #");
        if (sender->admin)
            send_server_text(sender->id, "Admin Commands: kick #, ban #, admin #");
        return;
    }
    char word[COMMAND_WORD_SIZE];
    int32_t slot;
    // The slot is set only by a successful read, so the connection test has to come second.
    if (!read_word_and_number(command, word, &slot) || !is_player_slot_connected(slot))
        return;
    if (strcmp(word, "votekick") == 0)
        start_vote_kick(slot, time(nullptr));
    else if (strcmp(word, "ping") == 0)
        reply_with_ping(sender, slot);
    else if (sender->admin)
        run_admin_command(word, slot);
}
