#pragma once
// The server's switchboard: every event of the game host goes to its
// handler; every received message is read and checked by the message table
// before a handler sees it.
#include <enet/enet.h>

// A receive event: a packet of a peer without a slot, one under 2 bytes, or
// one the sender's state may not send (most need a living player, the join
// request a player without a team) is dropped, as is one that the table's
// reading refuses (too long, an index out of range, a float not finite).
// The packet is destroyed in every case.
void dispatch_packet(ENetEvent* event);

// A disconnect event: frees the peer's slot, if it has one.
void handle_disconnect(ENetEvent* event);
