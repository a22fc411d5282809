#pragma once
// The server-wide variables that start-up creates and resets.
#include <enet/enet.h>

#include <cstddef>
#include <cstdint>
#include <ctime>

extern int embedded;               // not 0: the embedding program calls deinit_server
extern ENetHost* game_host;        // ANY:GAME_PORT, one peer per allowed player
extern int32_t player_count;       // connected player slots
extern int32_t player_count_changed;
extern time_t last_second;         // calendar second of the latest once-per-second step
extern uint32_t last_kicked_address; // IPv4, network order
extern int32_t game_mode;          // MODE_CTF or MODE_TC

// The engine's scratch memory: the raw block, and the address the engine
// uses, rounded up to a multiple of 8.
constexpr size_t WORK_BUFFER_SIZE = 792584;
extern void* work_buffer_block;
extern void* work_buffer;
