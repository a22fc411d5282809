/*
 * Moves a point one frame under gravity and, when it would end in a solid voxel, puts it back and
 * reflects its velocity at half speed.
 */
#include "client/game/bounce_step.h"

#include <cmath>

#include "engine/map/map_query.h"
#include "shared/clock.h"

namespace {

constexpr float CELL_LIMIT = 1073741824.0f; // 2^30

} // namespace

// Clamping keeps the conversion to int32_t defined; the negated test also sends NaN to the lower
// limit.
int32_t get_cell(float coordinate)
{
    float cell = floorf(coordinate);
    if (!(cell > -CELL_LIMIT))
        return -(int32_t)CELL_LIMIT;
    if (cell > CELL_LIMIT)
        return (int32_t)CELL_LIMIT;
    return (int32_t)cell;
}

int move_bouncing(float position[3], float velocity[3])
{
    const float old[3] = {position[0], position[1], position[2]};
    float dt = (float)frame_time;
    velocity[2] += dt;
    float step = dt * 32.0f;
    for (int k = 0; k < 3; k++)
        position[k] += velocity[k] * step;
    if (!is_voxel_solid(get_cell(position[0]), get_cell(position[1]), get_cell(position[2])))
        return 0;
    // Only the first axis whose cell changed is reversed, z before x and y; if none changed, the
    // velocity is just halved.
    const int order[3] = {2, 0, 1};
    for (int k : order) {
        if (get_cell(old[k]) != get_cell(position[k])) {
            velocity[k] = -velocity[k];
            break;
        }
    }
    for (int k = 0; k < 3; k++) {
        position[k] = old[k];
        velocity[k] *= 0.5f;
    }
    return 1;
}
