// Stands in for the server program's own definitions of its globals and its
// operator log until they arrive.
#include "server/server_config.h"
#include "server/server_log.h"
#include "server/server_state.h"

ENetHost* game_host = nullptr;
int32_t player_count = 0;
int32_t player_count_changed = 0;
uint32_t last_kicked_address = 0;
int32_t game_mode = 0;

int32_t capture_limit = 3;
uint8_t server_fog_color[3] = {127, 127, 127};
TeamInfo teams[2] = {{"Team 1", {196, 0, 0}}, {"Team 2", {0, 196, 0}}};

void print_and_log(const char* text)
{
    printf("\n%s\n", text);
    fflush(stdout);
}

void copy_printable_text(char* out, size_t size, const char* text)
{
    size_t n = 0;
    for (; text[n] && n + 1 < size; n++)
        out[n] = (unsigned char)text[n] < 0x20 || text[n] == 0x7F ? '?' : text[n];
    if (size)
        out[n] = '\0';
}
