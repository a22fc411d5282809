#pragma once
// Players' chat through the server: relayed to everybody or to the sender's
// team, or run as a command when it begins with '/'.
#include "shared/messages.h"

// Counts one chat message of slot against his flood limit, before it is
// read: above 10 counted and not yet lowered (the tick loop lowers the
// count every second) he is kicked. 1 when he was.
int count_chat_message(int slot);

// A chat message of slot, already read into its record (a NUL at its last
// byte). Byte 1 becomes the sender's slot; a text beginning with '/' is a
// command; otherwise type CHAT_ALL goes to the joined players and CHAT_TEAM
// to the joined players of his team; other types are dropped.
void handle_chat_message(int slot, ChatMessage* message);

// A server text (type CHAT_SYSTEM, player 255, cut to 109 characters) to
// the player of slot, or to every connected peer.
void send_server_text(int slot, const char* text);
void send_server_text_to_all(const char* text);
