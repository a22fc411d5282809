#include "shared/player_aim.h"

#include "shared/player.h"

static float dot3(const float a[3], const float b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

int test_aim_cone(int slot, float x, float y, float z, float r)
{
    const Player* player = &players[slot];
    const float d[3] = {x - player->eye[0], y - player->eye[1], z - player->eye[2]};
    // Behind the eye q and so w turn negative and the test fails.
    float q = 1.0f / dot3(d, player->forward);
    float s = q * dot3(d, player->strafe);
    float h = q * dot3(d, player->height);
    float w = q * r;
    return s - w < 0.0f && s + w > 0.0f && h - w < 0.0f && h + w > 0.0f;
}
