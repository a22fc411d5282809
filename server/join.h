#pragma once
// A connected client's join request: the ExistingPlayer a client sends,
// already read and checked (team 0 or 1, weapon 0 to 2, sender not joined).
#include "shared/messages.h"

void handle_join(int slot, const ExistingPlayer* request);

// Drops the control characters (below 0x20, and 0x7F) of a NUL-terminated
// name in place, so no name breaks a line of a list, the log or a client.
void clean_player_name(char* name);
