#include "server/server_globals_stub.h"

#include <cstdio>

ENetHost* game_host;
int player_count;
int player_count_changed;
uint32_t last_kicked_address;

TeamInfo teams[2] = {{"Team 1", {196, 0, 0}}, {"Team 2", {0, 196, 0}}};
uint8_t server_fog_color[3] = {127, 127, 127};
int capture_limit = 3;

void print_and_log(const char* text)
{
    printf("\n%s\n", text);
    fflush(stdout);
}
