#include "server/block_actions.h"

#include "engine/map/map_query.h"
#include "server/peer_send.h"
#include "server/remove_player.h"
#include "shared/map_edits.h"
#include "shared/player.h"

#include <cmath>
#include <ctime>

static int is_within_spade_reach(const Player& p, const BlockAction& a)
{
    const float centre[3] = {(float)a.x + 0.5f, (float)a.y + 0.5f, (float)a.z + 0.5f};
    for (int k = 0; k < 3; k++)
        if (!(std::fabs(centre[k] - p.position[k]) <= SPADE_REACH))
            return 0;
    return 1;
}

void handle_block_action(int slot, BlockAction* message)
{
    Player& p = players[slot];
    message->player = (uint8_t)slot;
    // Gun shots at blocks do not count towards the flood limit.
    if (p.tool != TOOL_WEAPON && p.spam_count++ > FLOOD_LIMIT) {
        remove_player(REMOVE_KICK, slot);
        return;
    }
    if (p.tool == TOOL_SPADE && !is_within_spade_reach(p, *message))
        return;
    if (p.tool == TOOL_WEAPON && p.clip < 1)
        return;

    int32_t x = message->x, y = message->y, z = message->z;
    switch (message->action) {
    case BLOCK_BUILD:
        if (p.blocks <= 0)
            return;
        p.blocks--;
        build_block(x, y, z, p.block_color);
        break;
    case BLOCK_DESTROY:
        if (p.tool == TOOL_SPADE && p.blocks < FULL_BLOCKS)
            p.blocks++;
        destroy_block(x, y, z);
        break;
    case BLOCK_DESTROY_COLUMN:
        // Clients skip a column dig aimed at air or inside the ground; the
        // server does the same, so the maps never diverge.
        if (get_voxel_kind(x, y, z) != VOXEL_COLORED)
            return;
        destroy_block_column(x, y, z);
        break;
    default:
        return;
    }
    // A removal on his own half lets team-mates hit him for a moment.
    if (message->action != BLOCK_BUILD && ((p.team == TEAM_0 && x < 256) || (p.team == TEAM_1 && x >= 256)))
        p.own_half_destroy_time = (int64_t)time(nullptr);
    send_to_all_peers(message, sizeof *message);
}
