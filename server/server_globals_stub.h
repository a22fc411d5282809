#pragma once
// Stand-ins for the server program's globals and its operator log, which the
// server program's own files define; removed when those arrive.
#include <enet/enet.h>

#include <cstdint>

extern ENetHost* game_host;
extern int player_count;
extern int player_count_changed;
extern uint32_t last_kicked_address; // IPv4, network order as ENet holds it

constexpr int TEAM_NAME_SLOT = 12;

// A team as the server keeps it: a name of at most 9 characters and its
// colour as blue, green, red bytes.
struct TeamInfo {
    char name[TEAM_NAME_SLOT];
    uint8_t color[3];
};

extern TeamInfo teams[2];
extern uint8_t server_fog_color[3]; // blue, green, red
extern int capture_limit;

// Prints "\n<text>\n" for the operator.
void print_and_log(const char* text);
