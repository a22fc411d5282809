#pragma once
// The players' chat commands: help, votekick #, ping #, and for
// administrators kick #, ban #, admin #. While a vote runs, any command
// beginning with the yes letter is a yes vote. Commands that do not read
// as one of these, slots that are not connected and missing rights are
// ignored without a reply.
#include "shared/messages.h"
#include "shared/player.h"

// message: a chat record whose text begins with '/'; the command is the
// text after it.
void run_chat_command(const ChatMessage* message, const Player* sender);
