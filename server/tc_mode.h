#pragma once
// Territory control: 3 to 7 territories across the map from team 0's end to
// team 1's, the more the more land the map holds.
#include "shared/messages.h"
#include "shared/player.h"

// Counts the land, lays the territories out with their owners and spawn
// areas, scores = territories held. Sends nothing.
void reset_tc();
// Byte 11 and bytes 12-271 of StateData.
void fill_tc_state(StateData* record);
// A ground point near his team's territory closest to where he died, the
// spawn and its CreatePlayer.
void respawn_tc(Player* player);
