#pragma once
// Start-up and shutdown of the game: map, clock, game mode, network,
// master-server registration and the public address.
#include "server/exports.h"
#include "server/map_files.h"

#include <cstdint>

// Brings the game up with the map file (nullptr: generate a landscape),
// the mode, the player limit, the server's name and whether to register.
// 0 started; -1 no memory, no program folder or the registration could not
// be sent; -2 the network cannot start; -3 the game port cannot be opened.
int start_server(StagedMap* map_file, int territory_control, uint32_t max_players, const char* server_name,
                 int register_server);

// A new game on the current map: no teams, no scores, no vote, no
// grenades, no map change pending.
void reset_game_state();
