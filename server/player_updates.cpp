/*
 * Advances the players by one tick. For each joined slot update_players either waits for the
 * respawn time or runs movement, fall damage, firing and reloading, in that order. A reload lives
 * in the slot's clip, reserve and reload_end_time between ticks, and both firing and the reload
 * steps change them. The mode's update and the WorldUpdate come after the loop, once every slot
 * has had its turn.
 */
#include "server/player_updates.h"

#include "server/damage.h"
#include "server/game_mode.h"
#include "server/peer_send.h"
#include "server/state_messages.h"
#include "shared/clock.h"
#include "shared/messages.h"
#include "shared/player_movement.h"

double next_world_update;

// The next restock needs now to be past the stored time: one at second 100 stores 103, so 104 is
// the first second that can restock again.
constexpr int64_t RESTOCK_PAUSE = 3;

int is_living_player(int slot)
{
    if (slot < 0 || slot >= MAX_PLAYERS)
        return 0;
    const Player& p = players[slot];
    return p.connected && (p.team == TEAM_0 || p.team == TEAM_1) && p.alive;
}

void init_joining_player(Player* player, int32_t weapon, int32_t id, int32_t team, const char* name)
{
    init_player_slot(player, TOOL_WEAPON, weapon, id, team, 0, DEFAULT_BLOCK_COLOR, name);
}

void schedule_world_update()
{
    next_world_update = game_time + 0.1;
}

void advance_reload(int slot)
{
    Player& p = players[slot];
    const WeaponInfo* weapon = find_weapon_info(p.weapon);
    if (!weapon) {
        p.reload_end_time = 0.0;
        return;
    }
    if (weapon->reload_whole_clip) {
        p.reload_end_time = 0.0;
        // With a clip size of 8, clip 3 and reserve 10 make 13 and end as clip 8 and reserve 5; a
        // total of 6 ends as clip 6 and reserve 0.
        int32_t total = p.clip + p.reserve;
        p.clip = total < weapon->clip_size ? total : weapon->clip_size;
        p.reserve = total > weapon->clip_size ? total - weapon->clip_size : 0;
        return;
    }
    if (p.clip < weapon->clip_size && p.reserve > 0) {
        p.clip++;
        p.reserve--;
        // Tested again because the round just moved may have filled the clip or emptied the
        // reserve; the reload then ends below.
        if (p.clip < weapon->clip_size && p.reserve > 0) {
            p.reload_end_time = game_time + weapon->reload_time;
            return;
        }
    }
    p.reload_end_time = 0.0;
}

void restock_at_base(Player* player, int64_t now)
{
    if (now <= player->next_restock_time)
        return;
    const WeaponInfo* weapon = find_weapon_info(player->weapon);
    // An unknown weapon counts as size 0, so only blocks, grenades or health can then be missing.
    int32_t clip_size = weapon ? weapon->clip_size : 0;
    int32_t reserve_size = weapon ? weapon->reserve_size : 0;
    if (player->blocks >= FULL_BLOCKS && player->clip >= clip_size && player->reserve >= reserve_size &&
        player->grenades >= FULL_GRENADES && player->health >= FULL_HEALTH)
        return;
    restock_player(player);
    const Restock message{MSG_RESTOCK, (uint8_t)player->id};
    send_to_player(player->id, &message, sizeof message);
    player->next_restock_time = now + RESTOCK_PAUSE;
}

// A round leaves the gun while the trigger is held, one per fire interval;
// firing the shotgun stops its shell-by-shell reload. 1 when it fired.
static int fire_round(Player& p, const WeaponInfo& weapon)
{
    if (!p.key_use || p.tool != TOOL_WEAPON || p.clip == 0 || !(p.next_use_time < game_time))
        return 0;
    if (!weapon.reload_whole_clip)
        p.reload_end_time = 0.0;
    p.next_use_time = game_time + weapon.fire_interval;
    p.clip--;
    return 1;
}

// A due reload step, reported to the player and, for the shotgun's single
// rounds, first to the players near him, who hear each one.
static void complete_reload_step(int slot, const WeaponInfo& weapon)
{
    Player& p = players[slot];
    // A reload_end_time of 0.0 means no reload is running, so it must not be taken for a time long
    // past.
    if (p.reload_end_time == 0.0 || p.reload_end_time > game_time)
        return;
    advance_reload(slot);
    const WeaponReload message{MSG_WEAPON_RELOAD, (uint8_t)slot, (uint8_t)p.clip, (uint8_t)p.reserve};
    if (!weapon.reload_whole_clip)
        send_to_nearby(&message, sizeof message, slot);
    send_to_player(slot, &message, sizeof message);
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
        if (damage > 0) {
            apply_damage(damage, nullptr, i, 0, KILL_FALL);
            // p refers to the slot itself, so a death from the fall shows here, and the dead
            // player neither fires nor reloads in this tick.
            if (!p.alive)
                continue;
        }
        const WeaponInfo* weapon = find_weapon_info(p.weapon);
        if (weapon && !fire_round(p, *weapon))
            complete_reload_step(i, *weapon);
    }
    if (game_mode_ops.update)
        game_mode_ops.update(now);
    if (next_world_update < game_time) {
        send_world_update();
        // Counted from this tick and not from the due time: an update due at 5.00 but sent at 5.03
        // puts the next at 5.13, so a long tick is not followed by a burst.
        next_world_update = game_time + 0.1;
    }
}
