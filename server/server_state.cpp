/*
 * Holds the server-wide variables at their values before start-up; init_kmr_server and
 * start_server then overwrite them.
 */
#include "server/server_state.h"

#include "shared/messages.h"

int embedded = 0;
ENetHost* game_host = nullptr;
int32_t player_count = 0;
int32_t player_count_changed = 0;
time_t last_second = 0;
uint32_t last_kicked_address = 0;
int32_t game_mode = MODE_CTF;
void* work_buffer_block = nullptr;
void* work_buffer = nullptr;
