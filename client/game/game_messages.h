#pragma once
#include <cstddef>
#include <cstdint>

// The client's receiving side once a map has loaded: every server message
// is applied to the client's copy of the game.

// What apply_game_message did with one message.
constexpr int GAME_MESSAGE_APPLIED = 0;
constexpr int GAME_MESSAGE_DROPPED = -1; // no effect in game, refused by its reader or by its checks
constexpr int GAME_MESSAGE_NEW_MAP = 1;  // a MapStart: the loading poller has taken the connection

// Applies the message in data (one received packet). It never keeps a
// pointer into data. A message that fails any check has no effect at all.
int apply_game_message(const uint8_t* data, size_t length);

// Applies every waiting server message, destroying each packet once; a
// disconnect ends the client with language text 71, a MapStart goes back
// to the loading screen and ends the pass.
void poll_game_messages();
