/*
 * Decides where a block may go, runs the block tool's repeated use and keeps the local player's
 * outlined cell up to date. Both the build step and the refresh cast a ray from the eye and put
 * the empty cell in front of the hit through the same placement test. The result lands in
 * client_state.build_target, where a front x of -1 means no cell. A build is sent as a block
 * action; nothing here writes the map itself.
 */
#include "client/game/block_building.h"

#include "client/game/client_state.h"
#include "client/game/local_messages.h"
#include "client/game/player_sounds.h"
#include "engine/map/ray_cast.h"
#include "engine/platform/sound.h"
#include "shared/clock.h"

namespace {

constexpr double BUILD_INTERVAL = 0.5;
constexpr float BUILD_REACH = 3.0f;
constexpr float BODY_HALF_WIDTH = 0.95f;
constexpr float BODY_ABOVE_EYE = 0.95f;
constexpr float BODY_BELOW_EYE = 2.75f;
constexpr float BODY_BELOW_EYE_CROUCHED = 1.85f;
// Layers 62 and 63 are the water: no block goes there.
constexpr int32_t LOWEST_BUILD_LAYER = 61;

void store_build_target(const RayHit& ray)
{
    BuildTarget& t = client_state.build_target;
    for (int k = 0; k < 3; k++) {
        t.hit[k] = ray.cell[k];
        t.front[k] = ray.front[k];
    }
    t.color = ray.color;
    t.has_color = ray.hit;
    t.face = ray.face;
}

int can_place_front(const RayHit& ray, const Player& p)
{
    return can_place_block(ray.front[0], ray.front[1], ray.front[2], p);
}

} // namespace

// The bounds are tested first, then reach, then the body.
int can_place_block(int32_t x, int32_t y, int32_t z, const Player& record)
{
    if (z < 0 || z > LOWEST_BUILD_LAYER || x < 0 || x > 511 || y < 0 || y > 511)
        return 0;
    const float d[3] = {record.eye[0] - ((float)x + 0.5f), record.eye[1] - ((float)y + 0.5f),
                        record.eye[2] - ((float)z + 0.5f)};
    // Written as a negated range so that a NaN eye position is refused too. The limit is
    // exclusive: with the eye at x 10.5, cell 12 (centre 12.5) is in reach and cell 13, exactly 3
    // away, is not.
    for (float c : d)
        if (!(c > -BUILD_REACH && c < BUILD_REACH))
            return 0;
    // z grows downward: the body reaches below the eye, less when crouched.
    const float below = record.key_crouch ? BODY_BELOW_EYE_CROUCHED : BODY_BELOW_EYE;
    // d is eye minus cell centre, so a cell below the eye has a negative d[2]. With the eye at z
    // 40 in the same column, cell 42 gives -2.5: inside a standing body, but free under a crouched
    // one.
    const int in_body = d[0] > -BODY_HALF_WIDTH && d[0] < BODY_HALF_WIDTH && d[1] > -BODY_HALF_WIDTH &&
                        d[1] < BODY_HALF_WIDTH && d[2] > -below && d[2] < BODY_ABOVE_EYE;
    return !in_body;
}

void run_build_step(int32_t slot)
{
    Player& p = players[slot];
    const int local = is_local_slot(slot);
    RayHit ray;
    cast_ray_front_cell(p.forward, p.eye, &ray);
    if (!can_place_front(ray, p)) {
        // Leaving here does not touch next_use_time, so a block can go down as soon as the view
        // reaches a valid cell.
        if (local)
            client_state.build_target.front[0] = -1;
        return;
    }
    // The input step switches away from an empty block tool; a count that
    // reached 0 some other way must not go negative.
    if (p.next_use_time < game_time && (!local || p.blocks > 0)) {
        // Players in other slots only have their timer advanced; sound, block count, outline and
        // message belong to the local one.
        if (local) {
            play_sound("wav/switch.wav", -300);
            p.blocks -= 1;
            store_build_target(ray);
            send_block_action(BLOCK_BUILD, ray.front);
        }
        p.next_use_time = game_time + BUILD_INTERVAL;
    } else if (local) {
        // Between builds, or with no blocks left, the outline still follows the view.
        store_build_target(ray);
    }
}

void refresh_build_target()
{
    const int32_t local = client_state.local_player;
    if (local < 0 || local >= MAX_PLAYERS)
        return;
    const Player& p = players[local];
    RayHit ray;
    cast_ray_front_cell(p.forward, p.eye, &ray);
    // Stored before the test, so the hit cell, face and colour stay current even when front x is
    // then overwritten with -1.
    store_build_target(ray);
    if (!ray.hit || !can_place_front(ray, p))
        client_state.build_target.front[0] = -1;
}
