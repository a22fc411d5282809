/*
 * Picks the player that a shot or a spade blow strikes. Both searches walk the slots upwards and
 * stop at the first that passes, so the lowest slot wins, not the nearest player. Tests on player
 * state and aim come first; a shot then needs its ray to enter a body box, while the spade needs
 * only a short enough distance. The player table and client_state are read and not changed here.
 */
#include "client/game/hit_detection.h"

#include <cmath>

#include "client/game/client_state.h"
#include "shared/geometry.h"
#include "shared/player.h"
#include "shared/player_aim.h"

namespace {

constexpr float SHOT_AIM_RADIUS = 2.0f;
constexpr float SPADE_AIM_RADIUS = 8.0f;
constexpr float SPADE_REACH = 3.0f;
// The body's centre lies one unit below the eye (z grows downward).
constexpr float BODY_CENTRE_DROP = 1.0f;

struct BodyBox {
    int32_t sprite;
    int32_t part;
};

// In the order they are tested.
constexpr BodyBox BODY_BOXES[] = {
    {PLAYER_SPRITE_TORSO, HIT_TORSO}, {PLAYER_SPRITE_HEAD, HIT_HEAD}, {PLAYER_SPRITE_ARMS, HIT_ARMS},
    {PLAYER_SPRITE_LEG_LEFT, HIT_LEGS}, {PLAYER_SPRITE_LEG_RIGHT, HIT_LEGS},
};

// A living, joined player other than the local one.
int is_live_target(int32_t j)
{
    const Player& p = players[j];
    return p.connected && p.team != TEAM_NONE && j != client_state.local_player && p.alive;
}

// The cone is tested against the body's centre, not the eye: an eye at z 30 gives a target point
// at z 31.
int is_in_aim(int32_t shooter, int32_t j, float radius)
{
    const float* e = players[j].eye;
    return test_aim_cone(shooter, e[0], e[1], e[2] + BODY_CENTRE_DROP, radius);
}

int is_shot_candidate(int32_t shooter, int32_t j)
{
    if (!is_live_target(j))
        return 0;
    // The local player's shots go by the near_center mark already kept for each player; for other
    // shooters the cone is worked out here.
    if (shooter == client_state.local_player)
        return players[j].near_center;
    return j != shooter && players[j].on_screen && is_in_aim(shooter, j, SHOT_AIM_RADIUS);
}

} // namespace

void get_face_point(const RayHit& hit, float point[3])
{
    const float x = (float)hit.cell[0], y = (float)hit.cell[1], z = (float)hit.cell[2];
    point[0] = x + 0.5f;
    point[1] = y + 0.5f;
    point[2] = z + 0.5f;
    // With a face outside 0..5 the result stays the centre of the cell.
    if (hit.face < 0 || hit.face > 5)
        return;
    // Faces pair up by axis: 0 and 1 are x, 2 and 3 are y, 4 and 5 are z. For a cell at y 10, face
    // 3 gives y 11.1 and face 2 gives 9.9, while x and z stay at the centre.
    const int axis = hit.face / 2;
    // A ray moving towards plus entered the cell's low side.
    point[axis] = (hit.face & 1) ? (float)hit.cell[axis] + 1.1f : (float)hit.cell[axis] - 0.1f;
}

float get_axis_distance_sum(const float a[3], const float b[3])
{
    return std::fabs(a[0] - b[0]) + std::fabs(a[1] - b[1]) + std::fabs(a[2] - b[2]);
}

int find_shot_target(int32_t shooter, const float direction[3], ShotTarget* target)
{
    const float* eye = players[shooter].eye;
    for (int32_t j = 0; j < MAX_PLAYERS; j++) {
        if (!is_shot_candidate(shooter, j))
            continue;
        for (const BodyBox& box : BODY_BOXES) {
            // The first box entered in table order decides the part, even when the ray also passes
            // through a later box.
            if (hit_sprite_box(direction, &players[j].sprites[box.sprite], target->point, eye)) {
                target->slot = j;
                target->part = box.part;
                return 1;
            }
        }
    }
    return 0;
}

int32_t find_spade_target(int32_t swinger)
{
    const float* eye = players[swinger].eye;
    for (int32_t j = 0; j < MAX_PLAYERS; j++) {
        if (!is_live_target(j) || j == swinger || !players[j].on_screen || !is_in_aim(swinger, j, SPADE_AIM_RADIUS))
            continue;
        const float* e = players[j].eye;
        // Measured from eye to eye; a distance of exactly 3 still counts.
        if (get_distance(eye[0], eye[1], eye[2], e[0], e[1], e[2]) <= SPADE_REACH)
            return j;
    }
    return -1;
}
