/*
 * Steps the players one slot after another, once per frame. A living player goes through the jump
 * sound, move_player, the landing and footstep sounds and the tool step; a dead one only through
 * the falling-eye step. One ViewTurn starts at zero, is passed to the gun step, takes the local
 * player's mouse turn on top and at the end sets the frame's ray step. The view turns after the
 * tool step, so tools work with the axes from before this frame's mouse movement.
 */
#include "client/game/player_simulation.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "client/game/block_building.h"
#include "client/game/client_config.h"
#include "client/game/client_state.h"
#include "client/game/grenade_step.h"
#include "client/game/particles.h"
#include "client/game/player_sounds.h"
#include "client/game/spade_step.h"
#include "engine/map/map_query.h"
#include "engine/platform/sound.h"
#include "engine/render/render_target.h"
#include "engine/render/rotate_axes.h"
#include "shared/clock.h"
#include "shared/geometry.h"
#include "shared/player_movement.h"

namespace {

constexpr double FOOTSTEP_INTERVAL = 0.512;
constexpr float WALKING_SPEED = 0.1f;
constexpr float PITCH_MARGIN = 0.05f;
constexpr float FAST_FRAME = 0.02f;
constexpr int MAX_RENDER_STEP = 24;
constexpr float BOUNCE_KEEP = 0.25f;
constexpr float BODY_AT_REST = 0.01f;

void play_movement_sounds_before(int32_t slot)
{
    const Player& p = players[slot];
    if (p.key_jump)
        play_player_sound(slot, p.wading ? "wav/waterjump.wav" : "wav/jump.wav", -500);
}

// r: what move_player returned (0 no landing, -1 a landing, else damage).
void play_movement_sounds_after(int32_t slot, int r)
{
    Player& p = players[slot];
    if (r != 0) {
        play_player_sound(slot, p.wading ? "wav/waterland.wav" : "wav/land.wav", -500);
        // The health loss itself comes from the server.
        if (r > 0)
            play_player_sound(slot, "wav/fallhurt.wav", -300);
    }
    const int walking = p.key_forward || p.key_backward || p.key_left || p.key_right;
    // The time is tested against the last step: after one at 10.0 the next waits for the first
    // frame past 10.512. Sneaking or being in the air leaves the time alone, so a step can sound
    // at once on landing.
    if (!walking || p.key_sneak || p.airborne || !(p.next_footstep_time < game_time))
        return;
    // Each axis is tested alone: 0.09 on both makes no sound, though the speed along the diagonal
    // is about 0.127.
    if (!(std::fabs(p.velocity[0]) > WALKING_SPEED || std::fabs(p.velocity[1]) > WALKING_SPEED))
        return;
    char path[32];
    // The low two bits of the millisecond clock choose one of four files: 1006 & 3 is 2, which
    // gives number 3.
    snprintf(path, sizeof path, p.wading ? "wav/wade%d.wav" : "wav/footstep%d.wav",
             (client_state.game_time_ms & 3) + 1);
    play_player_sound(slot, path, -1000);
    p.next_footstep_time = game_time + FOOTSTEP_INTERVAL;
}

void run_tool_step(int32_t slot, ViewTurn* turn)
{
    Player& p = players[slot];
    // The local player's own choice counts here; Player::tool serves the other slots.
    const int32_t tool = is_local_slot(slot) ? client_state.selected_tool : p.tool;
    if (!p.key_use) {
        run_release_step(slot, tool);
        return;
    }
    switch (tool) {
    case TOOL_SPADE: run_spade_step(slot); break;
    case TOOL_BLOCK: run_build_step(slot); break;
    case TOOL_WEAPON: run_gun_step(slot, turn); break;
    case TOOL_GRENADE: run_grenade_step(slot); break;
    default: break;
    }
}

int32_t get_cell(float c)
{
    // A plain cast would put both -0.5 and 0.5 in cell 0 and hide the crossing; floor gives -1 and
    // 0.
    return (int32_t)std::floor(c);
}

// The falling eye of a dead player; for the local player while the death
// camera is on, with the view tumbling about an axis that changes at every
// bounce.
void run_dead_body_step(int32_t slot)
{
    Player& p = players[slot];
    const int local = is_local_slot(slot);
    const float dt = (float)frame_time;
    float* v = p.velocity;
    const float old_eye[3] = {p.eye[0], p.eye[1], p.eye[2]};
    // z grows downwards, so falling adds to it. Velocity times 32 is cells per second: one second
    // from rest gives 0.5, or 16 cells per second.
    v[2] += 0.5f * dt;
    for (int k = 0; k < 3; k++)
        p.eye[k] += v[k] * dt * 32.0f;
    if (is_point_solid(p.eye[0], p.eye[1], p.eye[2]) || p.eye[2] >= 63.0f) {
        // Only the one axis whose cell changed bounces, z first.
        if (get_cell(p.eye[2]) != get_cell(old_eye[2]))
            v[2] = -v[2];
        else if (get_cell(p.eye[0]) != get_cell(old_eye[0]))
            v[0] = -v[0];
        else if (get_cell(p.eye[1]) != get_cell(old_eye[1]))
            v[1] = -v[1];
        // The eye returns to where the frame began, so it does not stay in the block, and all
        // three axes lose speed, not just the one that bounced. A fall at 0.4 becomes a rise at
        // 0.1.
        for (int k = 0; k < 3; k++) {
            p.eye[k] = old_eye[k];
            v[k] *= BOUNCE_KEEP;
        }
        if (local) {
            // Tested after the damping, on z alone. With the camera flag off, simulate_players no
            // longer calls this step for the local player.
            if (v[2] > -BODY_AT_REST && v[2] < BODY_AT_REST)
                client_state.death_camera = 0;
            random_unit_vector(client_state.death_spin_axis);
            play_sound("wav/bounce.wav", -300);
        }
    }
    if (local) {
        // All three axes turn about the same axis; leaving one out would skew the view.
        spin_by_frame_time(client_state.death_spin_axis, p.strafe);
        spin_by_frame_time(client_state.death_spin_axis, p.height);
        spin_by_frame_time(client_state.death_spin_axis, p.forward);
    }
}

float dot3(const float a[3], const float b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Returns 0 with v unchanged when its length is not finite or is under 1e-6, so a division never
// spreads a NaN or an infinity into the axes.
int normalize3(float v[3])
{
    const float length = std::sqrt(dot3(v, v));
    if (!std::isfinite(length) || length < 1e-6f)
        return 0;
    for (int k = 0; k < 3; k++)
        v[k] /= length;
    return 1;
}

// Rounding drifts the axes a little every frame; without this the yaw's
// square root would at last be taken of a negative number.
int orthonormalize_axes(float strafe[3], float height[3], float forward[3])
{
    // Forward keeps its direction, strafe loses its part along forward, and height is rebuilt from
    // the two. A failure at strafe leaves forward already changed, so the caller must hold copies
    // to put back.
    if (!normalize3(forward))
        return 0;
    const float along = dot3(strafe, forward);
    for (int k = 0; k < 3; k++)
        strafe[k] -= along * forward[k];
    if (!normalize3(strafe))
        return 0;
    // height points down: forward x strafe.
    height[0] = forward[1] * strafe[2] - forward[2] * strafe[1];
    // No normalize3 is needed for height: the cross product of two perpendicular unit vectors has
    // length 1. Forward (1,0,0) and strafe (0,1,0) give (0,0,1).
    height[1] = forward[2] * strafe[0] - forward[0] * strafe[2];
    height[2] = forward[0] * strafe[1] - forward[1] * strafe[0];
    return 1;
}

} // namespace

void apply_mouse_look(Player* player, ViewTurn* turn)
{
    const MouseState& mouse = client_state.mouse;
    float f = client_config.mouse_factor;
    if (client_state.scoped)
        f *= 0.5f;
    turn->yaw_change += (float)mouse.dx * f;
    if (client_config.invert_y)
        turn->pitch_change -= (float)mouse.dy * f;
    else
        turn->pitch_change += (float)mouse.dy * f;
    const float fz = player->forward[2];
    const float hz = player->height[2];
    // height[2] nears 0 as the view nears vertical. Looking up (fz below 0) with hz 0.20, a change
    // of -0.18 would leave 0.02, so the whole pitch change is dropped, not shortened; +0.18 leads
    // away from vertical and passes.
    if ((fz < 0.0f && hz + turn->pitch_change < PITCH_MARGIN) || (fz > 0.0f && hz - turn->pitch_change < PITCH_MARGIN))
        turn->pitch_change = 0.0f;
    float saved[3][3];
    memcpy(saved[0], player->strafe, sizeof saved[0]);
    memcpy(saved[1], player->height, sizeof saved[1]);
    memcpy(saved[2], player->forward, sizeof saved[2]);
    // The yaw shrinks as the view nears vertical.
    const float fz4 = fz * fz * fz * fz;
    // With fz 0.5 the yaw keeps about 97 percent, with 0.9 about 59 percent. Rounding can bring fz
    // to 1 or past it; the scale is then 0 instead of the root of a negative number.
    const float yaw_scale = std::sqrt(fz4 < 1.0f ? 1.0f - fz4 : 0.0f);
    rotate_axes(player->strafe, player->height, player->forward, 0.0f, turn->pitch_change,
                turn->yaw_change * yaw_scale);
    // A second turn takes out the roll, by the angle between the z parts of strafe and height. It
    // has to read the axes after the first turn, so the two calls cannot be merged or swapped.
    rotate_axes(player->strafe, player->height, player->forward, std::atan2(player->strafe[2], player->height[2]),
                0.0f, 0.0f);
    // If the axes cannot be repaired, the view from before both turns stays, and this frame's turn
    // is lost.
    if (!orthonormalize_axes(player->strafe, player->height, player->forward)) {
        memcpy(player->strafe, saved[0], sizeof saved[0]);
        memcpy(player->height, saved[1], sizeof saved[1]);
        memcpy(player->forward, saved[2], sizeof saved[2]);
    }
}

int get_render_step(const ViewTurn& turn)
{
    if ((float)frame_time < FAST_FRAME)
        return 1;
    const int32_t local = client_state.local_player;
    float fz = 0.0f, vx = 0.0f, vy = 0.0f;
    int airborne = 0;
    // Without a valid local slot only the turn counts towards the step.
    if (local >= 0 && local < MAX_PLAYERS) {
        const Player& p = players[local];
        fz = p.forward[2];
        vx = p.velocity[0];
        vy = p.velocity[1];
        airborne = p.airborne ? 1 : 0;
    }
    // A yaw change of 0.05 on a level, still view gives 2000 * 0.0025 = 5, so step 6, or 7 in the
    // air.
    const float sum = 2000.0f * (turn.yaw_change * turn.yaw_change + turn.pitch_change * turn.pitch_change) +
                      5.0f * fz * fz + 32.0f * (vx * vx + vy * vy);
    // Written as a negation so that a NaN also ends here; a huge sum never reaches the cast to
    // int, which could not hold it.
    if (!(sum < (float)MAX_RENDER_STEP))
        return MAX_RENDER_STEP;
    const int step = (int)sum + airborne + 1;
    // The cap is needed again: a sum of 23.5 in the air gives 23 + 1 + 1 = 25.
    return step < MAX_RENDER_STEP ? step : MAX_RENDER_STEP;
}

void simulate_players()
{
    ViewTurn turn = {0.0f, 0.0f};
    for (int32_t i = 0; i < MAX_PLAYERS; i++) {
        Player& p = players[i];
        const int local = is_local_slot(i);
        // Others are simulated only near the local eye; their positions
        // wait for the server otherwise.
        if (!p.connected || p.team == TEAM_NONE || (!local && !p.in_range))
            continue;
        if (!p.alive) {
            // The local body stops once its death camera is off; the others keep falling while
            // they are in range.
            if (!local || client_state.death_camera)
                run_dead_body_step(i);
            continue;
        }
        play_movement_sounds_before(i);
        const int r = move_player(i);
        play_movement_sounds_after(i, r);
        run_tool_step(i, &turn);
        if (local)
            apply_mouse_look(&p, &turn);
    }
    render_step = get_render_step(turn);
}
