/*
 * Turns damage into either a lower health or a death. The survivor alone is told of the first; a
 * death sets the respawn time, puts down a carried intel, goes to every peer and may score.
 * Whether the killer was entitled to hurt the victim is for the callers to decide before they get
 * here.
 */
#include "server/damage.h"

#include "server/ctf_mode.h"
#include "server/game_mode.h"
#include "server/peer_send.h"
#include "shared/messages.h"
#include "shared/player.h"

#include <algorithm>
#include <ctime>

int get_respawn_delay()
{
    return game_mode == MODE_TC ? 8 : 5;
}

void apply_damage(int32_t damage, const float* source, int victim, int killer, int32_t kill_type)
{
    if (victim < 0 || victim >= MAX_PLAYERS)
        return;
    Player& v = players[victim];
    // Several blows can land in one tick; passing over the dead keeps a death from being announced
    // or scored twice.
    if (!v.alive)
        return;
    v.health -= damage;
    int scoring = kill_type >= KILL_BODY && kill_type <= KILL_GRENADE;
    if (v.health > 0) {
        Hit hit{};
        hit.id = MSG_HIT;
        hit.health = (uint8_t)std::min(v.health, 255);
        hit.source_flag = scoring ? 1 : 0;
        if (scoring && source) {
            hit.source_x = source[0];
            hit.source_y = source[1];
        }
        send_to_player(victim, &hit, sizeof hit);
        return;
    }
    int delay = get_respawn_delay();
    v.alive = 0;
    v.respawn_time = (int64_t)time(nullptr) + delay;
    // The intel goes down before the death is announced.
    drop_intel(victim);
    const Kill kill{MSG_KILL, (uint8_t)victim, (uint8_t)killer, (uint8_t)kill_type, (uint8_t)delay};
    send_to_all_peers(&kill, sizeof kill);
    if (scoring && killer >= 0 && killer < MAX_PLAYERS && players[killer].team != v.team)
        players[killer].score++;
}
