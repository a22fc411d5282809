#pragma once
// Turning a new ENet connection into an occupied player slot.
#include <enet/enet.h>

// Handles a connect event: a wrong connect word is refused with 97, a banned
// address with 98 (98 wins); no free slot or the last kicked address gets no
// reply and the peer is reset. Otherwise the lowest free slot is taken and
// the newcomer's map, ExistingPlayers and StateData are on their way.
void admit_connection(ENetEvent* event);

// Clears what a slot's previous life may have left: alive, keys, a running
// reload, live grenades. Admission, removal and a map reset call it, so no
// one acts through a slot he has not joined.
void clear_player_activity(int slot);
