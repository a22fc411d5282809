/*
 * Copies message flags into the key fields and applies crouching, which also moves position
 * because that is at eye height.
 */
#include "shared/player_input.h"

#include "shared/messages.h"

void set_input_keys(Player* player, uint8_t flags)
{
    player->key_forward = (flags & INPUT_FORWARD) != 0;
    player->key_backward = (flags & INPUT_BACKWARD) != 0;
    player->key_left = (flags & INPUT_LEFT) != 0;
    player->key_right = (flags & INPUT_RIGHT) != 0;
    player->key_use = (flags & INPUT_USE) != 0;
    player->key_jump = (flags & INPUT_JUMP) != 0;
    player->key_sneak = (flags & INPUT_SNEAK) != 0;
}

int apply_crouch_flag(Player* player, int crouch)
{
    if (crouch && !player->key_crouch) {
        player->key_crouch = 1;
        // The feet stay put: z 50 has them at 52.25, and 50.9 plus the crouched 1.35 is 52.25
        // again.
        if (!player->airborne)
            player->position[2] += CROUCH_DROP;
        return 1;
    }
    if (!crouch && player->key_crouch) {
        player->key_crouch = 0;
        player->position[2] -= CROUCH_DROP;
        return -1;
    }
    return 0;
}
