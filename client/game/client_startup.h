#pragma once
#include <cstddef>
#include <cstdint>

#include "shared/net_host.h"

// Everything the client does before its window exists, the per-map reset and
// the shutdown.

// The engine's scratch memory: raw allocation and its 8-byte aligned start.
extern uint8_t* work_memory;
extern uint8_t* work_buffer;

// Settles the working folder (program_folder), reads the
// settings and language, starts the engine, clock, ENet and libcurl, takes
// the server's address from the argument and connects. Returns 0, or -1 on
// the failures it returns; the failures it reports end in fatal_exit
// (language text 17 without an address, 70 when the connection fails).
int init_client(const char* argument);

// Shutdown; safe on every exit path, it skips what was not made.
void deinit_client();

// The server's address from the argument: the text from its seventh
// character on (at most 11 characters), without a trailing '"' and then '/',
// its leading digits as a number saturating at 4294967295: ENet's host
// value, 127.0.0.1 being 16777343.
uint32_t parse_server_address(const char* argument);

// 1 when there is no address to take: no argument, or "client.exe".
int is_missing_address(const char* argument);

// Connects client_host to address at port: 0 when the connect event arrived
// within NET_CONNECT_WAIT_MS, 1 on any failure.
int net_connect(uint32_t address, uint16_t port = GAME_PORT);

// Clears what belongs to one map (at start-up, at every MapStart, at a
// restarted download).
void reset_session();

// After a map has loaded: the local player becomes a free camera above the
// map's centre and the team menu opens.
void start_spectating();
