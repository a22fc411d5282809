#pragma once
// Territory control: 3 to 7 territories across the map from team 0's end to
// team 1's, the more the more land the map holds. A side that outnumbers the
// other near a territory captures it, the faster the larger its majority;
// the team that holds every territory but the neutral ones wins and the
// round starts again.
#include "shared/messages.h"
#include "shared/player.h"

#include <cstdint>

// Players within this distance in x and in y of a territory count for it.
constexpr float TERRITORY_REACH = 16.0f;

// Counts the land, lays the territories out with their owners and spawn
// areas, scores = territories held. Sends nothing.
void reset_tc();
// Byte 11 and bytes 12-271 of StateData.
void fill_tc_state(StateData* record);
// One settling step for every territory; each move goes to every peer as
// MoveObject with its owner.
void settle_tc_objects();
// A ground point near his team's territory closest to where he died (his
// team's half of the map should it hold none), the spawn and its
// CreatePlayer.
void respawn_tc(Player* player);
// Counts the living players near each territory, restocks those standing
// on one, announces changed capture rates, advances the progress and
// completes the captures.
void update_tc(int64_t now);
// Hands every territory whose progress is full to its capturing team; a
// team left holding all but neutral territories wins: new territories,
// and every living player respawns.
void complete_captures();
