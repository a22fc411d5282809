#include "client/game/local_death.h"

// Placeholder: the local player's death and respawn come with the local
// player's actions.

void handle_local_death()
{
}

void prepare_local_respawn()
{
}
