/*
 * Decides whether a reported hit counts and how much it costs, then leaves health, death and score
 * to apply_damage. Only the victim and the part are taken from the report; positions, aim, tool
 * and weapon come from the server's player table. Changes of team or weapon go through
 * apply_damage too, to kill the player first.
 */
#include "server/hits.h"

#include "server/damage.h"
#include "server/player_updates.h"
#include "shared/geometry.h"

#include <cmath>
#include <ctime>

// How far below the eye each part's aim point lies (z grows downward).
static const float PART_AIM_OFFSET[HIT_MELEE + 1] = {0.9f, 0.0f, 0.9f, 1.8f, 0.9f};

int check_hit_aim(const Player& victim, const Player& shooter, int32_t part)
{
    if (part < HIT_TORSO || part > HIT_MELEE)
        return 0;
    if (part == HIT_MELEE && victim.eye[0] == shooter.eye[0] && victim.eye[1] == shooter.eye[1] &&
        victim.eye[2] == shooter.eye[2])
        return 0;
    // The offset is added because z grows downward: for an eye at z 40 the head is aimed at 40 and
    // the legs at 41.8.
    return test_aim_cone(shooter.eye, shooter.forward, shooter.strafe, shooter.height, victim.eye[0],
                         victim.eye[1], victim.eye[2] + PART_AIM_OFFSET[part], HIT_AIM_TOLERANCE);
}

static int is_within_hit_range(const Player& a, const Player& b)
{
    return std::fabs(a.position[0] - b.position[0]) <= HIT_RANGE &&
           std::fabs(a.position[1] - b.position[1]) <= HIT_RANGE;
}

void handle_hit(int slot, const HitReport* message)
{
    const Player& shooter = players[slot];
    if (!is_living_player(slot) || !shooter.key_use)
        return;
    int victim_slot = message->victim;
    if (!is_living_player(victim_slot))
        return;
    // Time counts in whole seconds: after a removal at second 100, team-mates can still hit him
    // during 101, but not at 102.
    const Player& victim = players[victim_slot];
    // A team-mate may be hit only just after he removed a block on his own half.
    if (victim.team == shooter.team && (int64_t)time(nullptr) > victim.own_half_destroy_time + 1)
        return;
    int32_t part = message->part;
    if (!is_within_hit_range(shooter, victim) || part > HIT_MELEE || !check_hit_aim(victim, shooter, part))
        return;

    int32_t damage, kill_type;
    if (part == HIT_MELEE) {
        if (shooter.tool != TOOL_SPADE)
            return;
        damage = MELEE_DAMAGE;
        kill_type = KILL_MELEE;
    } else {
        const WeaponInfo* weapon = find_weapon_info(shooter.weapon);
        if (!weapon)
            return;
        // Indexed by part, so the order must follow the part numbers. A damage of 30 becomes 90
        // when nearer than close_range, and stays 30 at exactly that distance.
        const int32_t by_part[4] = {weapon->damage_torso, weapon->damage_head, weapon->damage_arms,
                                    weapon->damage_legs};
        damage = by_part[part];
        const float* a = shooter.position;
        const float* b = victim.position;
        if (get_distance(a[0], a[1], a[2], b[0], b[1], b[2]) < (float)weapon->close_range)
            damage *= 3;
        kill_type = part == HIT_HEAD ? KILL_HEAD : KILL_BODY;
    }
    apply_damage(damage, shooter.position, victim_slot, slot, kill_type);
}

void handle_change_team(int slot, const ChangeTeam* message)
{
    int32_t team = (int8_t)message->team;
    if (team != TEAM_0 && team != TEAM_1)
        return;
    // He dies before the change, so that the intel drops and Kill goes out under his old team.
    // When he is already dead, this does nothing.
    apply_damage(FULL_HEALTH, nullptr, slot, 0, KILL_TEAM_CHANGE);
    set_player_team(&players[slot], team);
}

void handle_change_weapon(int slot, const ChangeWeapon* message)
{
    // Tested first, so that asking for an unknown weapon does not kill him.
    if (!find_weapon_info(message->weapon))
        return;
    apply_damage(FULL_HEALTH, nullptr, slot, 0, KILL_WEAPON_CHANGE);
    players[slot].weapon = message->weapon;
}
