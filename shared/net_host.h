#pragma once
// How both programs use ENet: one channel, no bandwidth limits, the range
// coder, packets capped at the largest message, and the orderly disconnect.
#include <enet/enet.h>

#include "shared/language_text_names.h"

#include <cstddef>
#include <cstdint>

constexpr uint16_t GAME_PORT = 32887;
// The connect data word every game client sends and the server requires.
constexpr uint32_t CLIENT_CONNECT_DATA = 0x4B4D5231;
// Disconnect data of the server's refusals; the client shows the language
// text of the same number.
constexpr uint32_t DISCONNECT_BAD_CONNECT_DATA = TEXT_REFUSAL_VERSION;
constexpr uint32_t DISCONNECT_BANNED = TEXT_REFUSAL_BANNED;

constexpr uint8_t NET_CHANNEL = 0;
constexpr size_t NET_CHANNEL_COUNT = 1;
constexpr uint32_t NET_CONNECT_WAIT_MS = 2500;
constexpr uint32_t NET_DISCONNECT_WAIT_MS = 2500;
// Players share an address behind NAT or on one machine.
constexpr size_t NET_DUPLICATE_PEERS_MIN = 32;

// An ENet host for the game: at address (nullptr for a client host) with
// peer_count peers. nullptr when the host or its range coder cannot be made.
ENetHost* create_net_host(const ENetAddress* address, size_t peer_count);

// Asks the peer to disconnect and waits for its confirmation, dropping what
// else arrives, for at most NET_DISCONNECT_WAIT_MS in all; without a
// confirmation the peer is reset. 0 when the peer confirmed, 1 when it was reset.
int net_disconnect(ENetHost* host, ENetPeer* peer);
