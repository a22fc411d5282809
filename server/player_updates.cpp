#include "server/player_updates.h"

#include "server/damage.h"
#include "server/game_mode.h"
#include "server/state_messages.h"
#include "shared/clock.h"
#include "shared/player_movement.h"

double next_world_update;

void init_joining_player(Player* player, int32_t weapon, int32_t id, int32_t team, const char* name)
{
    init_player_slot(player, TOOL_WEAPON, weapon, id, team, 0, DEFAULT_BLOCK_COLOR, name);
}

void schedule_world_update()
{
    next_world_update = game_time + 0.1;
}

void update_players(time_t now)
{
    for (int i = 0; i < MAX_PLAYERS; i++) {
        Player& p = players[i];
        if (!p.connected || p.team < 0)
            continue;
        if (!p.alive) {
            if (now >= p.respawn_time && game_mode_ops.respawn)
                game_mode_ops.respawn(&p);
            continue;
        }
        int damage = move_player(i);
        if (damage > 0)
            apply_damage(damage, nullptr, i, 0, KILL_FALL);
    }
    if (game_mode_ops.update)
        game_mode_ops.update(now);
    if (next_world_update < game_time) {
        send_world_update();
        next_world_update = game_time + 0.1;
    }
}
