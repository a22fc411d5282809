#include "server/grenades.h"

#include "engine/map/map_query.h"
#include "server/damage.h"
#include "server/peer_send.h"
#include "server/player_updates.h"
#include "shared/clock.h"
#include "shared/map_edits.h"
#include "shared/player.h"

#include <algorithm>
#include <cmath>
#include <ctime>

Grenade live_grenades[MAX_LIVE_GRENADES];
int live_grenade_count;

// Every bounce keeps this share of the speed.
constexpr float BOUNCE_DAMPING = 0.36f;
// Damage is 4096 over the squared distance; the closest blasts are capped
// at the value of distance 1, so no distance divides by zero.
constexpr float BLAST_STRENGTH = 4096.0f;
constexpr float BLAST_DAMAGE_MAX = 4096.0f;
constexpr int32_t CUBE_Z_LOWEST = -1;
// Past this a coordinate cannot name a map cell, and floats so far out
// would not fit the integers of a cell.
constexpr float CELL_RANGE = 1.0e6f;

void remove_player_grenades(int owner)
{
    for (int i = 0; i < live_grenade_count;) {
        if (live_grenades[i].owner == owner)
            live_grenades[i] = live_grenades[--live_grenade_count];
        else
            i++;
    }
}

void clear_live_grenades()
{
    live_grenade_count = 0;
}

float clamp_grenade_fuse(float fuse)
{
    if (std::isnan(fuse))
        return MAX_GRENADE_FUSE;
    return std::clamp(fuse, 0.0f, MAX_GRENADE_FUSE);
}

void handle_grenade_throw(int slot, GrenadeThrow* message)
{
    Player& p = players[slot];
    if (p.grenades <= 0 || live_grenade_count >= MAX_LIVE_GRENADES)
        return;
    float fuse = clamp_grenade_fuse(message->fuse);
    Grenade& g = live_grenades[live_grenade_count++];
    for (int k = 0; k < 3; k++) {
        g.position[k] = p.eye[k];
        g.velocity[k] = p.forward[k] + p.velocity[k];
    }
    g.explode_time = game_time + fuse;
    g.owner = slot;
    p.grenades--;

    message->player = (uint8_t)slot;
    message->fuse = fuse;
    message->x = g.position[0];
    message->y = g.position[1];
    message->z = g.position[2];
    message->velocity_x = g.velocity[0];
    message->velocity_y = g.velocity[1];
    message->velocity_z = g.velocity[2];
    send_to_others(message, sizeof *message, slot);
}

static int is_cell_coordinate(float v)
{
    return v > -CELL_RANGE && v < CELL_RANGE;
}

// The map's bottom layer is solid for the sight test, whatever the
// engine's query answers for it.
static int is_sight_blocked(int32_t x, int32_t y, int32_t z)
{
    return z == 63 || is_voxel_solid(x, y, z);
}

int check_line_of_sight(const float from[3], const float to[3])
{
    for (int k = 0; k < 3; k++)
        if (!is_cell_coordinate(from[k]) || !is_cell_coordinate(to[k]))
            return 0;
    int32_t a[3], c[3], step[3] = {0, 0, 0};
    float f[3] = {0, 0, 0}, g[3] = {0, 0, 0};
    int64_t count = 0;
    for (int k = 0; k < 3; k++) {
        // The nearest cell index, halves to even.
        a[k] = (int32_t)std::nearbyint(from[k] - 0.5f);
        c[k] = (int32_t)std::nearbyint(to[k] - 0.5f);
        if (c[k] < a[k]) {
            count += a[k] - c[k];
            step[k] = -1;
            f[k] = from[k] - (float)a[k];
            g[k] = (from[k] - to[k]) * 1024.0f;
        } else if (c[k] > a[k]) {
            count += c[k] - a[k];
            step[k] = 1;
            f[k] = (float)a[k] + 1.0f - from[k];
            g[k] = (to[k] - from[k]) * 1024.0f;
        }
    }
    int64_t ex = std::llrint(g[2] * f[0] - f[2] * g[0]);
    int64_t ey = std::llrint(g[2] * f[1] - f[2] * g[1]);
    int64_t ez = std::llrint(f[1] * g[0] - g[1] * f[0]);
    int64_t ix = std::llrint(g[0]), iy = std::llrint(g[1]), iz = std::llrint(g[2]);
    count = std::min<int64_t>(count, SIGHT_CELLS);
    for (int64_t n = 0; n < count; n++) {
        if (ex >= 0 && ey >= 0 && a[2] != c[2]) {
            a[2] += step[2];
            ex -= ix;
            ey -= iy;
        } else if (ez >= 0 && a[0] != c[0]) {
            a[0] += step[0];
            ex += iz;
            ez -= iy;
        } else {
            a[1] += step[1];
            ey += iz;
            ez += ix;
        }
        if (is_sight_blocked(a[0] & 511, a[1] & 511, a[2]))
            return 0;
    }
    return 1;
}

// trunc(4096 / d^2) as a float first, capped, so that no distance divides
// by zero or overflows the conversion.
static int32_t get_blast_damage(float d2)
{
    if (!(d2 > BLAST_STRENGTH / BLAST_DAMAGE_MAX))
        return (int32_t)BLAST_DAMAGE_MAX;
    return (int32_t)(BLAST_STRENGTH / d2);
}

static void hurt_players_near(const Grenade& g)
{
    int32_t thrower_team = players[g.owner].team;
    for (int i = 0; i < MAX_PLAYERS; i++) {
        if (!is_living_player(i))
            continue;
        const Player& p = players[i];
        if (i != g.owner && p.team == thrower_team)
            continue;
        float d[3];
        int near = 1;
        for (int k = 0; k < 3; k++) {
            d[k] = p.eye[k] - g.position[k];
            near = near && d[k] > -GRENADE_REACH && d[k] < GRENADE_REACH;
        }
        if (!near || !check_line_of_sight(p.eye, g.position))
            continue;
        apply_damage(get_blast_damage(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]), g.position, i, g.owner,
                     KILL_GRENADE);
    }
}

static void explode_grenade(const Grenade& g)
{
    hurt_players_near(g);
    for (int k = 0; k < 3; k++)
        if (!is_cell_coordinate(g.position[k]))
            return;
    int32_t x = (int32_t)std::floor(g.position[0]);
    int32_t y = (int32_t)std::floor(g.position[1]);
    int32_t z = (int32_t)std::floor(g.position[2]);
    if (x < 0 || x >= 512 || y < 0 || y >= 512 || z < CUBE_Z_LOWEST || z > EDITABLE_DEPTH)
        return;
    const BlockAction action{MSG_BLOCK_ACTION, (uint8_t)g.owner, (uint8_t)BLOCK_DESTROY_CUBE, 0, x, y, z};
    send_to_all_peers(&action, sizeof action);
    destroy_block_cube(x, y, z);
    // A blast on his own half lets team-mates hit him for a moment.
    Player& thrower = players[g.owner];
    if ((thrower.team == TEAM_0 && x < 256) || (thrower.team != TEAM_0 && x >= 256))
        thrower.own_half_destroy_time = (int64_t)time(nullptr);
}

// Gravity and one step of flight; into a solid cell it bounces off the
// first face it crossed, back where it was, slowed.
static void fly_grenade(Grenade& g)
{
    float dt = (float)frame_time;
    float old[3] = {g.position[0], g.position[1], g.position[2]};
    g.velocity[2] += dt;
    for (int k = 0; k < 3; k++)
        g.position[k] += g.velocity[k] * dt * 32.0f;
    for (int k = 0; k < 3; k++)
        if (!is_cell_coordinate(g.position[k]))
            return;
    int32_t n[3], o[3];
    for (int k = 0; k < 3; k++) {
        n[k] = (int32_t)std::floor(g.position[k]);
        o[k] = (int32_t)std::floor(old[k]);
    }
    if (!is_voxel_solid(n[0], n[1], n[2]))
        return;
    int moved_x = n[0] != o[0], moved_y = n[1] != o[1], moved_z = n[2] != o[2];
    if (moved_z && ((!moved_x && !moved_y) || !is_voxel_solid(n[0], n[1], o[2])))
        g.velocity[2] = -g.velocity[2];
    else if (moved_x && ((!moved_y && !moved_z) || !is_voxel_solid(o[0], n[1], n[2])))
        g.velocity[0] = -g.velocity[0];
    else if (moved_y && ((!moved_x && !moved_z) || !is_voxel_solid(n[0], o[1], n[2])))
        g.velocity[1] = -g.velocity[1];
    for (int k = 0; k < 3; k++) {
        g.position[k] = old[k];
        g.velocity[k] *= BOUNCE_DAMPING;
    }
}

void update_grenades()
{
    for (int i = 0; i < live_grenade_count;) {
        if (live_grenades[i].explode_time < game_time) {
            Grenade exploding = live_grenades[i];
            // The last live grenade takes its place and is handled next.
            live_grenades[i] = live_grenades[--live_grenade_count];
            explode_grenade(exploding);
            continue;
        }
        fly_grenade(live_grenades[i]);
        i++;
    }
}
