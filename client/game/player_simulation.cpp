#include "client/game/player_simulation.h"

// The players' movement, tools and view come with the player simulation;
// until then the game frame moves nobody.
void simulate_players()
{
}
