#pragma once
#include <cstdint>

#include <enet/enet.h>

// What the server's start-up, tick loop and console do to the player slots.

// The slot the peer was admitted to, or -1 for a peer without one.
int get_peer_player(const ENetPeer* peer);

// No slot is connected (start-up).
void free_all_player_slots();

// Every slot without a team and with no score (a new game).
void reset_player_slots();

// 1 when slot is a slot number 0..31 (taken as unsigned) that is connected.
int is_player_slot_connected(int32_t slot);

// Once a second: every flood counter above 0 goes down by 3.
void lower_spam_counts();

// The connected slot's IPv4 address in network order (0 without a
// connection) and its name.
uint32_t get_player_address(int32_t slot);
const char* get_player_name(int32_t slot);
