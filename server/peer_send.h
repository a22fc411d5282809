#pragma once
// The recipient rules of the server's messages. Each send builds one packet
// of the message's exact length and flag that all its recipients share; a
// packet nobody took is freed at once.
//
// A player whose map stream is still on its way gets nothing directly: what
// is meant for him waits, in order, and follows his stream (map_transfer.h),
// so nothing overtakes his map and his StateData.
#include <enet/enet.h>

#include <cstddef>

// The player of slot.
void send_to_player(int slot, const void* record, size_t length);
// Every connected peer of the game host.
void send_to_all_peers(const void* record, size_t length);
// Every connected peer that has no player slot.
void send_to_peers_without_slot(const void* record, size_t length);
// Every joined slot (connected, team 0 or above).
void send_to_joined(const void* record, size_t length);
// Every joined slot of the sender's team, the sender included.
void send_to_team(const void* record, size_t length, int sender);
// Every joined slot but the sender.
void send_to_others(const void* record, size_t length, int sender);
// Every joined slot but the sender whose eye lies within 32 of the sender's
// in x and in y.
void send_to_nearby(const void* record, size_t length, int sender);

// Queues packet to the peer of slot, or holds it while his map stream is
// on its way. The caller keeps its own reference rules: this only adds the
// peer's. Returns 0 when queued or held.
int queue_packet_to_slot(int slot, ENetPacket* packet);
