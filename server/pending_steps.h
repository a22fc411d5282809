#pragma once
// Steps of the tick that belong to the game's later parts (the vote of the
// chat commands). Until each part is in place its step is an empty
// function here, called in its place in the order of the tick.
#include <ctime>

// A running vote past its deadline ends with a Notice to every peer.
void end_expired_vote(time_t now);
// No vote runs (a new game).
void clear_vote_kick();
