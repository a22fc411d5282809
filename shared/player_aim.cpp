/*
 * Hands the eye and view vectors of one slot to the eight-argument test_aim_cone overload.
 */
#include "shared/player_aim.h"

#include "shared/geometry.h"
#include "shared/player.h"

int test_aim_cone(int slot, float x, float y, float z, float r)
{
    const Player* player = &players[slot];
    return test_aim_cone(player->eye, player->forward, player->strafe, player->height, x, y, z, r);
}
