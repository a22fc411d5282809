#include "server/game_mode.h"
#include "server/hits.h"
#include "shared/player.h"
#include "shared/player_movement.h"
#include "tests/support/test_maps.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

// Shooter in slot 0 (team 0, holding the trigger, looking along +x) and
// his target in slot 1 (team 1) distance units ahead of him, eye to eye.
void stand_off(int32_t weapon, float distance)
{
    memset(players, 0, sizeof players);
    for (int i = 0; i < 2; i++) {
        Player& p = players[i];
        p.connected = p.alive = 1;
        p.id = i;
        p.team = i;
        p.health = 100;
        p.weapon = weapon;
        p.tool = TOOL_WEAPON;
        p.position[0] = p.eye[0] = 100.5f + (float)i * distance;
        p.position[1] = p.eye[1] = 100.5f;
        p.position[2] = p.eye[2] = 30.0f;
    }
    players[0].key_use = 1;
    const float forward[3] = {1.0f, 0.0f, 0.0f};
    set_player_orientation(&players[0], forward);
}

} // namespace

// Damage of the parts by the shooter's weapon row, whatever he holds; the
// shotgun triples below its close range; no damage to a slot that is not a
// living player, whatever his record says.
TEST(Hits, DamageByWeaponPartAndDistance)
{
    load_test_map(make_slab_map(40, 41, 0x336633));
    install_game_mode(MODE_CTF);
    const struct {
        const char* name;
        int32_t weapon;
        float distance;
        int part;
        std::function<void()> also;
        int32_t damage;
    } cases[] = {
        {"shotgun at 25", WEAPON_SHOTGUN, 25.0f, HIT_TORSO, [] {}, 21},
        {"shotgun at 24.99", WEAPON_SHOTGUN, 24.99f, HIT_TORSO, [] {}, 63},
        {"shotgun head close", WEAPON_SHOTGUN, 10.0f, HIT_HEAD, [] {}, 72},
        {"rifle close", WEAPON_SEMI, 10.0f, HIT_TORSO, [] {}, 49},
        {"smg legs", WEAPON_SMG, 10.0f, HIT_LEGS, [] {}, 16},
        {"gun damage with the spade in hand", WEAPON_SEMI, 10.0f, HIT_ARMS, [] { players[0].tool = TOOL_SPADE; }, 33},
        {"spade", WEAPON_SEMI, 3.0f, HIT_MELEE, [] { players[0].tool = TOOL_SPADE; }, 100},
        {"spade with a grenade in hand", WEAPON_SEMI, 3.0f, HIT_MELEE, [] { players[0].tool = TOOL_GRENADE; }, 0},
        {"victim gone", WEAPON_SEMI, 10.0f, HIT_TORSO, [] { players[1].connected = 0; }, 0},
        {"victim not joined", WEAPON_SEMI, 10.0f, HIT_TORSO, [] { players[1].team = TEAM_NONE; }, 0},
        {"dead shooter", WEAPON_SEMI, 10.0f, HIT_TORSO, [] { players[0].alive = 0; }, 0},
        {"128 away", WEAPON_SEMI, 128.0f, HIT_TORSO, [] {}, 49},
        {"legs from above", WEAPON_SEMI, 10.0f, HIT_LEGS, [] { players[1].eye[2] = 31.0f; }, 0},
    };
    for (const auto& c : cases) {
        stand_off(c.weapon, c.distance);
        c.also();
        const HitReport report{MSG_HIT, 1, (uint8_t)c.part};
        handle_hit(0, &report);
        EXPECT_EQ(100 - players[1].health, c.damage) << c.name;
    }
}
