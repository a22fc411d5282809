/*
 * Keeps the table of world objects packed: the live entries fill the slots from 0 up to
 * object_count. New grenades go on at the end, and a removal fills its gap with the last entry, so
 * an index holds good only until the next removal. A debris object owns its model while a grenade
 * borrows one from model_table, which is why clearing frees by kind.
 */
#include "client/game/world_objects.h"

#include <cmath>

#include "client/game/model_table.h"
#include "client/game/particles.h"
#include "engine/map/map_query.h"
#include "shared/geometry.h"

Sprite world_objects[WORLD_OBJECT_SLOTS];
int32_t object_count = 0;

namespace {

constexpr float GRENADE_SCALE = 0.05f;
constexpr float SHATTER_SPEED = 0.125f;
constexpr int32_t SHATTER_PARTICLES = 2;


} // namespace

void add_grenade(const float position[3], const float velocity[3], int32_t owner, double fuse_end)
{
    if (object_count < 0 || object_count >= WORLD_OBJECT_SLOTS)
        return;
    Sprite& s = world_objects[object_count++];
    // The slot may still hold the fields of a removed object, so all of them are reset first.
    s = Sprite{};
    set_vector(s.position, position[0], position[1], position[2]);
    set_vector(s.velocity, velocity[0], velocity[1], velocity[2]);
    set_vector(s.axis_x, GRENADE_SCALE, 0.0f, 0.0f);
    set_vector(s.axis_y, 0.0f, GRENADE_SCALE, 0.0f);
    set_vector(s.axis_z, 0.0f, 0.0f, GRENADE_SCALE);
    s.time = fuse_end;
    s.kind = owner;
    s.model = model_table[MODEL_GRENADE];
}

void remove_object(int32_t index)
{
    if (index < 0 || index >= object_count)
        return;
    // With 4 entries, removing index 1 copies entry 3 into slot 1, so a forward loop has to look
    // at the same index again.
    object_count--;
    world_objects[index] = world_objects[object_count];
}

void shatter_debris(const Sprite* sprite)
{
    if (!sprite || !sprite->model)
        return;
    const Kv6Model& m = *sprite->model;
    for (const Kv6Voxel& v : m.voxels) {
        // Offsets count from the pivot and run through the sprite's three axes, so the particles
        // follow the object's turn and scale.
        float dx = (float)v.x - m.pivot_x, dy = (float)v.y - m.pivot_y, dz = (float)v.z - m.pivot_z;
        float point[3];
        for (int k = 0; k < 3; k++)
            point[k] = sprite->position[k] + sprite->axis_x[k] * dx + sprite->axis_y[k] * dy + sprite->axis_z[k] * dz;
        point[0] += 0.5f;
        point[1] += 0.5f;
        // Cells by truncation toward zero; a voxel that lands inside the
        // ground leaves nothing, one beside the map always shows.
        if (!is_voxel_solid_bounded(get_cell(truncf(point[0])), get_cell(truncf(point[1])),
                                    get_cell(truncf(point[2]))))
            spawn_particles(point, SHATTER_SPEED, v.color, SHATTER_PARTICLES);
    }
}

void clear_world_objects()
{
    for (int32_t i = 0; i < object_count && i < WORLD_OBJECT_SLOTS; i++) {
        Sprite& s = world_objects[i];
        if (s.kind == OBJECT_DEBRIS) {
            free_kv6_model(s.model);
            s.model = nullptr;
        }
    }
    object_count = 0;
}
