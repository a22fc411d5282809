#pragma once
// Sending the map. The map's columns are copied at the end of a tick, when
// that tick's loose pieces are gone, and compressed on a worker thread that
// touches only that copy and zlib, so no tick waits for the compression.
// One copy serves every newcomer who arrives while the map is unchanged: a
// newcomer arriving then gets the stream at once, any other waits for the
// copy at the end of his tick. The stream goes out as MapStart and chunks of
// 1023 bytes, a bounded number per tick. Until a player's MapStart and
// chunks are queued, everything else meant for him is held back in order and
// follows right after them; the map edits among it that the copy already
// holds are dropped, so he applies exactly the edits made after the copy and
// his map converges on the server's.
#include "shared/player.h"
#include "shared/thread_start.h"

#include <enet/enet.h>

#include <cstddef>

// Chunks queued per tick across all players (each leaves in a datagram of
// its own), and per player once his previous ones have left. The earliest
// admitted player is served first.
constexpr int MAP_CHUNKS_PER_TICK = 64;
constexpr int MAP_CHUNKS_PER_PLAYER_TICK = 32;

// The largest compressed stream a client takes (its download holds 16 MiB);
// a stream that would be longer counts as a failed compression. Each copy
// keeps the limit it was made under.
extern size_t map_stream_limit;

// Starts the compression thread; tests put one in place that fails. A
// thread that cannot be started fails the newcomers waiting for that copy,
// as a failed compression does, and the next copy tries again.
extern ThreadStarter map_worker_starter;

// Starts the map for player; with nullptr for every connected player (a map
// change). A transfer still on its way is replaced, and what was held for it
// belonged to the replaced game, so it is dropped.
void send_map(Player* player);

// Once per tick: queues the chunks of ready streams within the budgets and,
// once a player's stream is queued, what was held for him. A player whose
// stream could not be made is disconnected and removed.
void service_map_transfers();

// At the end of every tick: copies the map for the players waiting for a
// copy, unless loose pieces still wait for their search.
void take_map_copy();

// Makes the stream of a newly set-up map ahead of the first newcomer.
void prepare_map_stream();

// 1 while the map stream of slot is on its way.
int is_map_transfer_pending(int slot);

// While the stream of slot is on its way: keeps packet, with a reference of
// its own, to send after the stream, and returns 1; otherwise 0.
int hold_for_map_transfer(int slot, ENetPacket* packet);

// Drops the transfer of slot and what was held for it.
void cancel_map_transfer(int slot);

// Ends every transfer, stops the worker thread and frees the streams.
void stop_map_transfers();

