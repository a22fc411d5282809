#pragma once
// The link to the master server that lists running games: one ENet
// connection made at start-up, one registration, then the player count
// whenever it changed, at most once in eleven seconds. Never remade.
#include <enet/enet.h>

#include <cstdint>
#include <ctime>

constexpr uint16_t MASTER_PORT = 32886;
constexpr uint32_t MASTER_CONNECT_DATA = 29;
constexpr int MASTER_NAME_LENGTH = 31;

extern ENetHost* master_host; // nullptr when registration is off
extern ENetPeer* master_peer; // stays set after a disconnection
// The count goes out only after this second; 0 when the tick loop starts.
extern time_t next_master_update;

// Connects to the built-in master server. 0 connected, 1 failed; a failure
// leaves the host (and the peer) in place, so a late connection still gets
// the counts.
int connect_to_master();
int connect_master_at(const char* host_name, uint16_t port);

// MasterRegistration: [max players][name, at most 31 characters][NUL],
// reliable. 0 queued, -1 refused.
int send_master_registration(uint32_t max_players, const char* name);

// Tick step: offers MasterPlayerCount when the count changed and now is
// past next_master_update, then waits ten more seconds.
void offer_player_count(time_t now);

// Drains the master host without waiting: a disconnection is reported,
// packets are dropped unread.
void service_master_host();

// Disconnects in order and destroys the host.
void close_master_link();
