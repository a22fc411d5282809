#include "shared/player_movement.h"

#include <cmath>

#include "engine/map/map_query.h"
#include "shared/clock.h"

constexpr float HALF_WIDTH = 0.45f;

// Body offset o and half-height top: the base is z + o, the bottom
// z + o + top and the top of the head z + o - top.
static float get_body_offset(const Player* player)
{
    return player->key_crouch ? 0.45f : 0.9f;
}

static float get_body_top(const Player* player)
{
    return player->key_crouch ? 0.9f : 1.35f;
}

// 1 when one of the points (ax, ay) and (bx, by) is solid at a height
// zb + c, for c from c_first down in steps of 0.9 while c >= c_last.
static int is_side_blocked(float ax, float ay, float bx, float by, float zb, float c_first,
                           float c_last)
{
    for (float c = c_first; c >= c_last; c -= 0.9f)
        if (is_point_solid(ax, ay, zb + c) || is_point_solid(bx, by, zb + c))
            return 1;
    return 0;
}

// The wall scan of the body's side, and the scan one voxel higher that
// decides a step-up.
static int is_wall_blocked(float ax, float ay, float bx, float by, float zb, float top)
{
    return is_side_blocked(ax, ay, bx, by, zb, top, -1.36f);
}

static int is_step_blocked(float ax, float ay, float bx, float by, float zb)
{
    return is_side_blocked(ax, ay, bx, by, zb, 0.35f, -2.36f);
}

static int is_any_corner_solid(float x, float y, float z)
{
    return is_point_solid(x - HALF_WIDTH, y - HALF_WIDTH, z) ||
           is_point_solid(x - HALF_WIDTH, y + HALF_WIDTH, z) ||
           is_point_solid(x + HALF_WIDTH, y - HALF_WIDTH, z) ||
           is_point_solid(x + HALF_WIDTH, y + HALF_WIDTH, z);
}

void clip_move_player(Player* player)
{
    float dt = (float)frame_time;
    float* v = player->velocity;
    float x = player->position[0];
    float y = player->position[1];
    float z = player->position[2];
    float o = get_body_offset(player);
    float top = get_body_top(player);
    float nx = x + dt * 32.0f * v[0];
    float ny = y + dt * 32.0f * v[1];
    float zb = z + o;
    // Crouching, or looking steeply down, never climbs a step.
    int may_climb = !player->key_crouch && player->forward[2] < 0.5f;
    int climb = 0;

    float sx = v[0] >= 0.0f ? HALF_WIDTH : -HALF_WIDTH;
    if (!is_wall_blocked(nx + sx, y - HALF_WIDTH, nx + sx, y + HALF_WIDTH, zb, top)) {
        x = nx;
    } else if (may_climb && !is_step_blocked(nx + sx, y - HALF_WIDTH, nx + sx, y + HALF_WIDTH, zb)) {
        climb = 1;
        x = nx;
    } else {
        v[0] = 0.0f;
    }

    float sy = v[1] >= 0.0f ? HALF_WIDTH : -HALF_WIDTH;
    if (!is_wall_blocked(x - HALF_WIDTH, ny + sy, x + HALF_WIDTH, ny + sy, zb, top)) {
        y = ny;
    } else if (climb) {
        // The climb already decided this step; y waits for the next one.
    } else if (may_climb && !is_step_blocked(x - HALF_WIDTH, ny + sy, x + HALF_WIDTH, ny + sy, zb)) {
        climb = 1;
        y = ny;
    } else {
        v[1] = 0.0f;
    }

    float zb_new, h;
    if (climb) {
        v[0] *= 0.5f;
        v[1] *= 0.5f;
        player->step_up_time = game_time;
        zb_new = zb - 1.0f;
        h = zb_new - 1.35f;
    } else {
        float c = v[2] >= 0.0f ? top : -top;  // moving down tests the feet, up the head
        zb_new = zb + v[2] * dt * 32.0f;
        h = zb_new + c;
    }

    player->airborne = 1;
    if (!is_any_corner_solid(x, y, h)) {
        z = zb_new - o;
    } else {
        if (v[2] >= 0.0f) {
            player->wading = z > 61.0f;
            player->airborne = 0;
        }
        v[2] = 0.0f;
    }

    const float position[3] = {x, y, z};
    set_player_position(player, position);
}

int move_player(int slot)
{
    Player* player = &players[slot];
    float dt = (float)frame_time;
    float* v = player->velocity;

    // Whether the player stands is the input side's business: received
    // input may jump in the air, and prediction must do the same.
    if (player->key_jump) {
        player->key_jump = 0;
        v[2] = -0.36f;
    }

    float a = dt;
    if (player->airborne)
        a *= 0.1f;
    else if (player->key_crouch)
        a *= 0.3f;
    else if (player->key_sneak)
        a *= 0.5f;
    if ((player->key_forward || player->key_backward) && (player->key_left || player->key_right))
        a *= 0.70710677f;

    if (player->key_forward) {
        v[0] += a * player->forward[0];
        v[1] += a * player->forward[1];
    } else if (player->key_backward) {
        v[0] -= a * player->forward[0];
        v[1] -= a * player->forward[1];
    }
    if (player->key_left) {
        v[0] -= a * player->strafe[0];
        v[1] -= a * player->strafe[1];
    } else if (player->key_right) {
        v[0] += a * player->strafe[0];
        v[1] += a * player->strafe[1];
    }

    v[2] = (v[2] + dt) / (dt + 1.0f);

    float drag;
    if (player->wading)
        drag = 1.0f + 6.0f * dt;
    else if (player->airborne)
        drag = 1.0f + dt;
    else
        drag = 1.0f + 4.0f * dt;
    v[0] /= drag;
    v[1] /= drag;

    float fall_speed = v[2];
    clip_move_player(player);

    if (v[2] == 0.0f && fall_speed > 0.24f) {
        v[0] *= 0.5f;
        v[1] *= 0.5f;
        if (fall_speed > 0.58f) {
            float excess = fall_speed - 0.58f;
            return (int)(excess * excess * 4096.0f);
        }
        return -1;
    }
    return 0;
}

void set_player_position(Player* player, const float position[3])
{
    for (int i = 0; i < 3; i++) {
        player->position[i] = position[i];
        player->eye[i] = position[i];
    }
    float t = (float)(player->step_up_time - game_time);
    if (t > -0.25f)
        player->eye[2] += (t + 0.25f) * 4.0f;
}

int set_player_orientation(Player* player, const float forward[3])
{
    float fx = forward[0], fy = forward[1], fz = forward[2];
    if (!std::isfinite(fx) || !std::isfinite(fy) || !std::isfinite(fz))
        return -1;
    float length = sqrtf(fx * fx + fy * fy);
    if (!(length > 0.0f) || !std::isfinite(length))
        return -1;
    player->forward[0] = fx;
    player->forward[1] = fy;
    player->forward[2] = fz;
    float sx = -fy / length;
    float sy = fx / length;
    player->strafe[0] = sx;
    player->strafe[1] = sy;
    player->height[0] = -fz * sy;
    player->height[1] = fz * sx;
    player->height[2] = fx * sy - fy * sx;
    return 0;
}

int try_stand_up(Player* player)
{
    float x = player->position[0];
    float y = player->position[1];
    float z = player->position[2];
    // In the air the legs can extend downward instead.
    if (player->airborne && !is_any_corner_solid(x, y, z + 2.25f))
        return 1;
    if (is_any_corner_solid(x, y, z - 1.35f))
        return 0;
    player->position[2] = z - 0.9f;
    return 1;
}

int is_player_position_valid(const float position[3])
{
    float x = position[0], y = position[1], z = position[2];
    return x >= 0.0f && x < 512.0f && y >= 0.0f && y < 512.0f && z >= -64.0f && z <= 128.0f;
}
