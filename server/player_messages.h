#pragma once
#include "shared/player.h"

// The three messages that describe the game to clients: ExistingPlayer (a
// joined player, for a newcomer), StateData (fog, teams, the mode's state)
// and CreatePlayer (a player enters the game).

// One ExistingPlayer per other joined player to the newcomer of slot, then
// his StateData.
void send_existing_players(int slot);

// StateData to player with byte 1 = his slot; with nullptr to every
// connected peer (a map change), each player again with his own slot.
void send_state_data(Player* player);

// CreatePlayer for the player of slot at point, to every connected peer.
void send_create_player(int slot, const float point[3]);
