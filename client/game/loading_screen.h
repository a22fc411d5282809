#pragma once
#include <cstdint>

#include <enet/enet.h>

// The receiving side of the map transfer and the loading screen. A MapStart
// announces the compressed size, MapChunks carry the stream, the players
// and the StateData follow; once the StateData is applied the map is
// inflated, set up, and the team menu opens.

// With size 0 continues the download in progress; with a size first starts
// a new download of that compressed size. Services the connection without
// waiting until no event is left or a StateData ended the loading.
void poll_loading_messages(uint32_t size);

// The handler of SCREEN_LOADING: splash, connection, progress bar.
void run_loading_screen();

// The size field of a MapStart packet, whatever its value: 1 with *size,
// 0 for a packet too long to be a MapStart (it is dropped).
int read_announced_map_size(const ENetPacket* packet, uint32_t* size);

// A size the download can take: 1..16 MiB. Any other is the fatal
// language text 88.
int is_map_size_allowed(uint32_t size);

// Frees the download buffer.
void free_map_download();
