#include "client/game/gun_step.h"

#include <cmath>
#include <cstring>

#include "client/game/client_state.h"
#include "client/game/hit_detection.h"
#include "client/game/local_messages.h"
#include "client/game/particles.h"
#include "client/game/player_sounds.h"
#include "client/game/voxel_models.h"
#include "client/game/world_objects.h"
#include "engine/platform/sound.h"
#include "shared/block_damage.h"
#include "shared/clock.h"
#include "shared/random.h"

namespace {

constexpr float MISS_LENGTH = 128.0f;
constexpr uint32_t BLOOD_COLOR = 0xFF7F0000u;
constexpr float HIT_PARTICLE_SPEED = 0.25f;
constexpr int HIT_PARTICLES = 4;
// The tracer starts this far ahead of the eye, in front of the gun.
constexpr float TRACER_LEAD = 10.0f;
constexpr float TRACER_SCALE = 0.1f;

// The local pellet's jitter: -1..1 per axis while scoped, else -2..2.
void add_spread(float d[3], float spread)
{
    for (int k = 0; k < 3; k++) {
        const float r = (float)next_random();
        const float j = client_state.scoped ? r / 16383.5f - 1.0f : r / 8191.75f - 2.0f;
        d[k] += j * spread;
    }
}

void add_tracer(const Player& p, const float direction[3], float length)
{
    if (object_count < 0 || object_count >= WORLD_OBJECT_SLOTS)
        return;
    Sprite& s = world_objects[object_count++];
    memset(&s, 0, sizeof s);
    for (int k = 0; k < 3; k++) {
        s.position[k] = p.eye[k] + TRACER_LEAD * p.forward[k];
        s.axis_y[k] = TRACER_SCALE * p.forward[k];
        s.axis_z[k] = TRACER_SCALE * p.height[k];
        s.velocity[k] = direction[k];
    }
    s.axis_x[0] = -TRACER_SCALE * p.strafe[0];
    s.axis_x[1] = -TRACER_SCALE * p.strafe[1];
    s.axis_x[2] = 0.0f;
    s.time = length - 8.0f * (std::fabs(p.forward[0]) + std::fabs(p.forward[1]) + std::fabs(p.forward[2]));
    s.kind = OBJECT_TRACER;
    s.model = model_table[MODEL_TRACER];
}

// One pellet along d: a player hit, a block hit or a miss, then its tracer.
void fire_pellet(int32_t slot, const float d[3])
{
    const Player& p = players[slot];
    const int local = is_local_slot(slot);
    RayHit ray;
    float face_point[3] = {};
    float voxel_distance = 0.0f;
    const int voxel_hit = cast_ray(d, p.eye, &ray);
    if (voxel_hit) {
        get_face_point(ray, face_point);
        voxel_distance = get_axis_distance_sum(p.eye, face_point);
    }
    ShotTarget target;
    const int player_hit = find_shot_target(slot, d, &target);
    const float body_distance = player_hit ? get_axis_distance_sum(p.eye, target.point) : 0.0f;
    float length = MISS_LENGTH;
    // A tie goes to the player.
    if (player_hit && (!voxel_hit || body_distance <= voxel_distance)) {
        play_sound_at("wav/hitplayer.wav", 0, target.point);
        if (target.part == HIT_HEAD)
            play_sound_at("wav/whack.wav", 0, target.point);
        spawn_particles(target.point, HIT_PARTICLE_SPEED, BLOOD_COLOR, HIT_PARTICLES);
        length = body_distance;
        if (local)
            send_hit(target.slot, target.part);
    } else if (voxel_hit) {
        play_sound_at("wav/hitground.wav", 0, face_point);
        spawn_particles(face_point, HIT_PARTICLE_SPEED, ray.color, HIT_PARTICLES);
        length = voxel_distance;
        // Gunfire wears blocks down but gives none back.
        if (local && damage_block(ray.cell[0], ray.cell[1], ray.cell[2]))
            send_block_action(BLOCK_DESTROY, ray.cell);
    }
    add_tracer(p, d, length);
}

} // namespace

void get_recoil(const Player& player, const WeaponInfo& weapon, int32_t time_ms, float* up, float* side)
{
    const float wave = (float)(time_ms & 511) - 255.5f;
    float u = weapon.recoil_up;
    float s = (time_ms & 1023) >= 512 ? wave * weapon.recoil_side : wave * -weapon.recoil_side;
    const int moving = player.key_forward || player.key_backward || player.key_left || player.key_right;
    if (moving && !player.key_sneak) {
        u *= 2.0f;
        s *= 2.0f;
    }
    if (player.airborne) {
        u *= 2.0f;
        s *= 2.0f;
    } else if (player.key_crouch) {
        u *= 0.5f;
        s *= 0.5f;
    }
    *up = u;
    *side = s;
}

void run_gun_step(int32_t slot, ViewTurn* turn)
{
    Player& p = players[slot];
    const WeaponInfo* weapon = find_weapon_info(p.weapon);
    if (!weapon || !(p.next_use_time < game_time))
        return;
    const int local = is_local_slot(slot);
    // The input step allows use only with a round in the clip; a count that
    // reached 0 some other way must not go negative.
    if (local && p.clip <= 0)
        return;
    float d[3] = {p.forward[0], p.forward[1], p.forward[2]};
    p.next_use_time = game_time + weapon->fire_interval;
    if (local) {
        get_recoil(p, *weapon, client_state.game_time_ms, &turn->pitch_change, &turn->yaw_change);
        p.clip -= 1;
        play_sound(weapon->shoot_sound, -1000);
    } else {
        play_sound_at(weapon->shoot_sound, -1000, p.eye);
    }
    for (int pellet = 0; pellet < weapon->pellets; pellet++) {
        // The pellets of one shot walk apart: each adds its jitter to the
        // previous pellet's direction.
        if (local)
            add_spread(d, weapon->spread);
        fire_pellet(slot, d);
    }
}
