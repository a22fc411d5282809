// The world objects' step of a game frame.
#include "client/game/world_objects.h"

#include <cmath>

#include "client/game/client_state.h"
#include "client/game/game_modes.h"
#include "client/game/particles.h"
#include "engine/map/floating_pieces.h"
#include "engine/map/map_query.h"
#include "engine/platform/sound.h"
#include "engine/render/rotate_axes.h"
#include "shared/block_damage.h"
#include "shared/clock.h"
#include "shared/geometry.h"

namespace {

constexpr float TRACER_SPEED = 256.0f;
constexpr float TUMBLE_SPEED = 0.1f;
constexpr float GRENADE_BOUNCE_KEEP = 0.36f;
constexpr int32_t WATER_LAYER = 63;
constexpr double DEBRIS_LIFE = 5.0;
constexpr double DEBRIS_BOUNCE_COST = 2.0;

// One spawn_particles call. A blast adds 12 + 8 + 4 = 24 particles, so five blasts fit in the ring
// of 128 before the oldest give way.
struct Burst {
    float speed;
    uint32_t color;
    int32_t count;
};

// Smoke on land, spray in the water layer: the three rings of a blast.
const Burst LAND_BLAST[3] = {{1.5f, 0x7F606060, 12}, {1.0f, 0x7F404040, 8}, {0.5f, 0x7F663300, 4}};
const Burst WATER_BLAST[3] = {{1.5f, 0x7F99CCFF, 12}, {1.0f, 0x7F6699CC, 8}, {0.5f, 0x7F336699, 4}};

void explode_grenade(int32_t index)
{
    Sprite& g = world_objects[index];
    bool water = get_cell(g.position[2]) >= WATER_LAYER;
    play_sound_at(water ? "wav/waterexplode.wav" : "wav/explode.wav", 0, g.position);
    for (const Burst& b : water ? WATER_BLAST : LAND_BLAST)
        spawn_particles(g.position, b.speed, b.color, b.count);
    // This comes last because another object may move into the slot, and g would then refer to
    // that one.
    remove_object(index);
}

bool is_cell_solid(const int32_t cell[3])
{
    return is_voxel_solid(cell[0], cell[1], cell[2]) != 0;
}

// Off one face: the first changed axis whose neighbouring test cell is open.
void reflect_grenade(Sprite& g, const int32_t old_cell[3], const int32_t new_cell[3])
{
    bool x_changed = old_cell[0] != new_cell[0];
    bool y_changed = old_cell[1] != new_cell[1];
    bool z_changed = old_cell[2] != new_cell[2];
    const int32_t keep_z[3] = {new_cell[0], new_cell[1], old_cell[2]};
    const int32_t keep_x[3] = {old_cell[0], new_cell[1], new_cell[2]};
    const int32_t keep_y[3] = {new_cell[0], old_cell[1], new_cell[2]};
    // With a single changed axis that axis flips without a test. From (10,10,20) to (11,10,21) the
    // cell (11,10,20) is tested first: if it is open, the grenade hit a floor or ceiling and z
    // flips; if it is solid and (10,10,21) is open, x flips. When no axis qualifies the direction
    // stays as it was.
    if (z_changed && ((!x_changed && !y_changed) || !is_cell_solid(keep_z)))
        g.velocity[2] = -g.velocity[2];
    else if (x_changed && ((!y_changed && !z_changed) || !is_cell_solid(keep_x)))
        g.velocity[0] = -g.velocity[0];
    else if (y_changed && ((!x_changed && !z_changed) || !is_cell_solid(keep_y)))
        g.velocity[1] = -g.velocity[1];
}

void step_grenade(int32_t index)
{
    Sprite& g = world_objects[index];
    // For a grenade, time is the game time at which it explodes.
    if (g.time < game_time) {
        explode_grenade(index);
        return;
    }
    const float old[3] = {g.position[0], g.position[1], g.position[2]};
    float dt = (float)frame_time;
    // Gravity goes in before the move. Velocity gains 1 a second and positions move 32 units per
    // unit of velocity, so the fall accelerates by 32 units per second squared.
    g.velocity[2] += dt;
    float step = dt * 32.0f;
    for (int k = 0; k < 3; k++)
        g.position[k] += g.velocity[k] * step;
    if (fabsf(g.velocity[0]) > TUMBLE_SPEED || fabsf(g.velocity[1]) > TUMBLE_SPEED)
        rotate_axes(g.axis_x, g.axis_y, g.axis_z, 0.0f, -0.5f * step * g.velocity[1], -0.5f * step * g.velocity[0]);
    int32_t old_cell[3], new_cell[3];
    for (int k = 0; k < 3; k++) {
        old_cell[k] = get_cell(old[k]);
        new_cell[k] = get_cell(g.position[k]);
    }
    if (!is_cell_solid(new_cell))
        return;
    if (fabsf(g.velocity[0]) > TUMBLE_SPEED || fabsf(g.velocity[1]) > TUMBLE_SPEED ||
        fabsf(g.velocity[2]) > TUMBLE_SPEED)
        play_sound_at("wav/grenadebounce.wav", 0, g.position);
    reflect_grenade(g, old_cell, new_cell);
    // Going back to the old position keeps the grenade out of the solid cell. The loss applies to
    // all three axes: a fall at 0.5 that bounces off a floor leaves at -0.18.
    for (int k = 0; k < 3; k++) {
        g.position[k] = old[k];
        g.velocity[k] *= GRENADE_BOUNCE_KEEP;
    }
}

// Flies its direction at 256 units a second until its length is used up;
// it never tests the map.
void step_tracer(int32_t index)
{
    Sprite& t = world_objects[index];
    // For a tracer, time is the length still to fly, not a moment on the clock.
    if (t.time <= 0.0) {
        remove_object(index);
        return;
    }
    float d = (float)frame_time * TRACER_SPEED;
    for (int k = 0; k < 3; k++) {
        float growth = t.velocity[k] * d;
        t.position[k] += growth;
        // The length is used up by the sum of the axis movements. With d = 4 and direction (0.6,
        // 0.8, 0) it shrinks by 2.4 + 3.2 = 5.6 while the tracer moves 4 units.
        t.time -= fabsf(growth);
    }
}

void step_debris(int32_t index)
{
    Sprite& s = world_objects[index];
    if (s.time < game_time) {
        play_sound_at("wav/bounce.wav", -300, s.position);
        shatter_debris(&s);
        // Debris owns its model. It is freed after shatter_debris has had the sprite and before
        // the slot is given up.
        free_kv6_model(s.model);
        s.model = nullptr;
        remove_object(index);
        return;
    }
    if (move_bouncing(s.position, s.velocity)) {
        random_unit_vector(s.spin_axis);
        play_sound_at("wav/bounce.wav", -300, s.position);
        // A bounce brings the end nearer. Debris dropped at 0 is due at 5; bounces at 1 and 2
        // seconds make that 3 and then 1, so it shatters in the next frame.
        s.time -= DEBRIS_BOUNCE_COST;
    }
    // All three axes turn about the same spin axis, which keeps the model rigid.
    spin_by_frame_time(s.spin_axis, s.axis_x);
    spin_by_frame_time(s.spin_axis, s.axis_y);
    spin_by_frame_time(s.spin_axis, s.axis_z);
}

// Loose pieces leave the map as falling debris. One that finds the table
// full leaves the map all the same, unseen: the server has removed it, and
// a piece kept here would be a wall nobody else has.
void drop_floating_pieces()
{
    find_floating_pieces();
    for (int32_t i = floating_pieces.count - 1; i >= 0; i--) {
        FloatingPiece& piece = floating_pieces.pieces[i];
        if (piece.handled)
            continue;
        piece.handled = 1;
        if (object_count >= WORLD_OBJECT_SLOTS) {
            detach_floating_piece(i, nullptr);
            continue;
        }
        // The slot just past the live objects is filled in place. It counts only after
        // object_count goes up, so a failed detach leaves the table unchanged.
        Sprite& s = world_objects[object_count];
        s = Sprite{};
        if (detach_floating_piece(i, &s) != 1)
            continue;
        play_sound_at("wav/debris.wav", -300, s.position);
        s.kind = OBJECT_DEBRIS;
        s.time = game_time + DEBRIS_LIFE;
        random_unit_vector(s.spin_axis);
        object_count++;
    }
    purge_floating_pieces();
}

} // namespace

void update_objects()
{
    if (client_state.next_damage_tick < game_time) {
        regenerate_block_damage();
        // The cast drops the fraction: at 12.7 the next tick is 13, passed in the first frame
        // after it. A long frame brings one regeneration, not several.
        client_state.next_damage_tick = (int32_t)game_time + 1;
    }
    update_particles();
    // The slots below mode_object_count are not stepped here.
    int32_t first = match_state.mode_object_count;
    if (first < 0)
        first = 0;
    // A removal moves the last object into the gap; it waits for the next
    // frame.
    for (int32_t i = first; i < object_count; i++) {
        switch (world_objects[i].kind) {
        case OBJECT_DEBRIS: step_debris(i); break;
        case OBJECT_TRACER: step_tracer(i); break;
        // Every kind other than debris and tracer moves and explodes as a grenade.
        default: step_grenade(i); break;
        }
    }
    // Running this after the loop means that new debris takes its first step in the next frame.
    drop_floating_pieces();
}
