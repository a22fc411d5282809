/*
 * Draws the other players, then the world objects and particles, leaving out players and objects
 * too far from the local player's eye or off the screen. A player's visibility is settled before
 * his body is drawn and stays in his flags, which the teammate name under the crosshair relies on
 * later. Objects take their light through the shared sprite_tint.
 */
#include "client/presentation/players_and_objects.h"

#include "client/game/client_config.h"
#include "client/game/client_state.h"
#include "client/game/particles.h"
#include "client/game/world_objects.h"
#include "client/presentation/drawn_state.h"
#include "client/presentation/ground_light.h"
#include "client/presentation/player_models.h"
#include "engine/render/draw_3d.h"
#include "engine/render/draw_sprite.h"
#include "engine/render/render_target.h"
#include "shared/clock.h"
#include "shared/player.h"

namespace {

// Kept squared so that the distance tests need no square root: 128 * 128 = 16384.
constexpr float VIEW_RANGE_SQUARED = 16384.0f; // 128 units

} // namespace

void draw_other_players()
{
    const Player* local = find_local_player();
    if (!local)
        return;
    const int w = client_config.screen_width, h = client_config.screen_height;
    for (int i = 0; i < MAX_PLAYERS; i++) {
        Player& p = players[i];
        if (!p.connected || i == client_state.local_player || p.team == TEAM_NONE)
            continue;
        const float dx = local->eye[0] - p.eye[0], dy = local->eye[1] - p.eye[1];
        // Written as a negated <= so that a NaN position counts as out of range. The flags must be
        // cleared here, or a stale near_center would still bring up his name.
        if (!(dx * dx + dy * dy <= VIEW_RANGE_SQUARED)) {
            p.in_range = p.on_screen = p.near_center = 0;
            continue;
        }
        p.in_range = 1;
        int32_t left, top, right, bottom;
        // z grows downward, so the square is taken one unit below the eye.
        project_square(p.eye[0], p.eye[1], p.eye[2] + 1.0f, &left, &top, &right, &bottom);
        if (left >= w || right < 0 || top >= h || bottom < 0) {
            p.on_screen = p.near_center = 0;
            continue;
        }
        p.on_screen = 1;
        const int cx = w >> 1, cy = h >> 1;
        p.near_center = left < cx && cx < right && top < cy && cy < bottom;
        draw_player_model(&p, 1);
    }
}

void draw_objects()
{
    const Player* local = find_local_player();
    const int32_t count = get_world_object_count();
    // Without a local player this loop is skipped, yet the particles below are still drawn.
    for (int32_t i = count - 1; local && i >= 0; i--) {
        const Sprite& object = world_objects[i];
        if (object.kind == OBJECT_CARRIED)
            continue;
        const float dx = object.position[0] - local->eye[0], dy = object.position[1] - local->eye[1];
        if (!(dx * dx + dy * dy <= VIEW_RANGE_SQUARED))
            continue;
        if (!is_sprite_visible(&object))
            continue;
        sprite_tint = get_ground_tint(object.position[0], object.position[1], object.position[2]);
        draw_sprite(&object, 1, nullptr);
    }
    sprite_tint = NEUTRAL_TINT;
    const int32_t live = particle_count < 0 ? 0 : particle_count > PARTICLE_SLOTS ? PARTICLE_SLOTS : particle_count;
    for (int32_t k = 0; k < live; k++) {
        // Live particles lie in a ring starting at particle_first; the mask wraps the index, which
        // needs PARTICLE_SLOTS to be a power of two.
        const Particle& particle = particles[(particle_first + k) & (PARTICLE_SLOTS - 1)];
        // The radius shrinks with age: 0.3 with one second left, 0.1 at expiry.
        const float radius = (float)((particle.expiry - game_time + 0.5) * 0.2);
        draw_point_3d(particle.position[0], particle.position[1], particle.position[2], radius, particle.color);
    }
}
