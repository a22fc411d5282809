#pragma once
// Sending messages: each one is one packet of its exact length, made with the
// delivery flag of its table row, on channel 0.
#include "shared/message_table.h"

#include <enet/enet.h>

#include <cstddef>

// A packet holding the first length bytes of record, whose byte 0 is its id.
// nullptr when the id does not travel in direction, or length is 0 or over
// the message's bound (ENet cannot carry an empty packet under the range coder).
ENetPacket* create_message_packet(MessageDirection direction, const void* record, size_t length);

// Queues the message to one peer. 0 when queued; -1 when refused (nothing sent).
int send_message(ENetPeer* peer, MessageDirection direction, const void* record, size_t length);

// Queues a server message to every connected peer of host. 0 when queued; -1 when refused.
int broadcast_message(ENetHost* host, const void* record, size_t length);

// For a packet queued to several peers one by one: destroys it when no peer took it.
void release_unsent_packet(ENetPacket* packet);
