/*
 * Runs the spade of one player, as a quick swing or a timed dig by his digging flag. A swing shows
 * its hits with sound and particles for every slot, but hits, block damage and digs are sent for
 * the local player only. Swings are paced by next_use_time and digs by tool_timer, both against
 * game_time.
 */
#include "client/game/spade_step.h"

#include "client/game/client_state.h"
#include "client/game/hit_detection.h"
#include "client/game/local_messages.h"
#include "client/game/particles.h"
#include "client/game/player_sounds.h"
#include "engine/map/ray_cast.h"
#include "engine/platform/sound.h"
#include "shared/block_damage.h"
#include "shared/clock.h"
#include "shared/player.h"

namespace {

constexpr double SWING_INTERVAL = 0.2;
constexpr double DIG_TIME = 1.0;
// Reach on every axis, strictly.
constexpr float SPADE_AXIS_REACH = 3.0f;
constexpr uint32_t BLOOD_COLOR = 0xFF7F0000u;

// The reach is a box, not a ball: 2.9 on all three axes passes at a distance of about 5.02, while
// exactly 3.0 on one axis fails.
int is_within_reach(const float eye[3], const float point[3])
{
    for (int k = 0; k < 3; k++) {
        const float d = eye[k] - point[k];
        if (!(d > -SPADE_AXIS_REACH && d < SPADE_AXIS_REACH))
            return 0;
    }
    return 1;
}

void swing_spade(int32_t slot)
{
    Player& p = players[slot];
    if (!(p.next_use_time < game_time))
        return;
    const int local = is_local_slot(slot);
    if (local)
        play_sound("wav/woosh.wav", -2000);
    // Set before anything is hit, so a miss costs the same wait.
    p.next_use_time = game_time + SWING_INTERVAL;
    // A player found here takes the whole swing; the block behind him is not touched.
    const int32_t victim = find_spade_target(slot);
    if (victim >= 0) {
        const float* e = players[victim].eye;
        play_sound_at("wav/whack.wav", 0, e);
        spawn_particles(e, 0.25f, BLOOD_COLOR, 4);
        if (local)
            send_hit(victim, HIT_MELEE);
        return;
    }
    RayHit ray;
    if (!cast_ray(p.forward, p.eye, &ray))
        return;
    float face_point[3];
    get_face_point(ray, face_point);
    if (!is_within_reach(p.eye, face_point))
        return;
    spawn_particles(face_point, 0.25f, ray.color, 2);
    // The spade digs blocks back, up to a full stock.
    if (local && damage_block(ray.cell[0], ray.cell[1], ray.cell[2])) {
        send_block_action(BLOCK_DESTROY, ray.cell);
        if (p.blocks < FULL_BLOCKS)
            p.blocks += 1;
    }
    play_sound_at("wav/hitground.wav", -300, face_point);
}

void dig_spade(int32_t slot)
{
    Player& p = players[slot];
    // 0.0 means that no dig is running. The first frame only sets the end: begun at 5.0, the dig
    // happens on the first frame past 6.0. switch_tool clears the same timer, so a tool change
    // drops a dig half done.
    if (p.tool_timer == 0.0) {
        p.tool_timer = game_time + DIG_TIME;
        return;
    }
    if (!(p.tool_timer < game_time))
        return;
    if (is_local_slot(slot)) {
        // Digging is measured to the cell's centre.
        RayHit ray;
        // The aim is read when the time is up, so the column removed is the one pointed at then,
        // not at the start.
        if (cast_ray(p.forward, p.eye, &ray)) {
            const float centre[3] = {(float)ray.cell[0] + 0.5f, (float)ray.cell[1] + 0.5f, (float)ray.cell[2] + 0.5f};
            if (is_within_reach(p.eye, centre))
                send_block_action(BLOCK_DESTROY_COLUMN, ray.cell);
        }
        play_sound("wav/woosh.wav", -2000);
    }
    // With the button still held the next frame starts the next dig.
    p.tool_timer = 0.0;
}

} // namespace

void run_spade_step(int32_t slot)
{
    if (players[slot].digging)
        dig_spade(slot);
    else
        swing_spade(slot);
}
