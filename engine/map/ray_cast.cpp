/*
 * Follows straight rays through the voxel grid and through a sprite's box. cast_ray moves from
 * cell to cell across the nearest cell face, testing the solid masks until it meets a solid cell
 * or the ray leaves the map. cast_ray_front_cell runs it and uses the face code to find the cell
 * in front of the hit. hit_sprite_box works apart from the grid: it takes the ray into the model's
 * own axes and clips it against the box there.
 */
#include "engine/map/ray_cast.h"

#include "engine/map/map_query.h"
#include "engine/map/sprite.h"
#include "engine/map/voxel_storage.h"

#include <cmath>
#include <utility>

// Far more cells than the longest straight walk through the map and the sky
// above it.
static constexpr int MAX_RAY_CELLS = 4096;

// Needs x and y inside the map and z not negative; callers test both first, since the shift cannot
// take a negative z.
static bool cell_solid(int32_t x, int32_t y, int32_t z)
{
    if (z > 63)
        return true;
    return column_solid_mask[(uint32_t)y * MAP_SIZE + (uint32_t)x] >> z & 1;
}

static void copy3(int32_t to[3], const int32_t from[3])
{
    to[0] = from[0];
    to[1] = from[1];
    to[2] = from[2];
}

int cast_ray(const float direction[3], const float start[3], RayHit* out)
{
    out->hit = 0;
    out->face = -1;
    out->color = 0;
    for (int k = 0; k < 3; k++)
        out->cell[k] = out->front[k] = -1;
    double d[3], p[3];
    bool moving = false;
    for (int k = 0; k < 3; k++) {
        d[k] = direction[k];
        p[k] = start[k];
        // The size limit keeps the floor below within int32_t. A ray refused here leaves cell and
        // front at -1.
        if (!std::isfinite(d[k]) || !std::isfinite(p[k]) || std::fabs(p[k]) > 1e6)
            return 0;
        if (d[k] != 0.0)
            moving = true;
    }
    int32_t cell[3];
    int32_t step[3];
    double next_t[3], delta_t[3];
    for (int k = 0; k < 3; k++) {
        // floor, not a plain cast, so that z -0.5 falls in cell -1 above the map and not in cell
        // 0.
        cell[k] = (int32_t)std::floor(p[k]);
        if (d[k] > 0.0) {
            step[k] = 1;
            delta_t[k] = 1.0 / d[k];
            // next_t is the ray parameter at the next face on this axis, delta_t the gap between
            // faces. From 2.25 with direction 0.5 the first face is at 1.5 and the rest follow
            // every 2.
            next_t[k] = ((double)cell[k] + 1.0 - p[k]) / d[k];
        } else if (d[k] < 0.0) {
            step[k] = -1;
            delta_t[k] = -1.0 / d[k];
            next_t[k] = (p[k] - (double)cell[k]) / -d[k];
        } else {
            step[k] = 0;
            // An infinite distance keeps a still axis from being picked while another one moves;
            // the moving test below covers the case where none does.
            delta_t[k] = next_t[k] = INFINITY;
        }
    }
    copy3(out->cell, cell);
    bool inside = (uint32_t)cell[0] < MAP_SIZE && (uint32_t)cell[1] < MAP_SIZE;
    if (!inside)
        return 0;
    // A start inside solid ground is reported as no hit, with cell set to the start cell.
    if (cell[2] >= 0 && cell_solid(cell[0], cell[1], cell[2]))
        return 0;
    if (!moving)
        return 0;
    for (int walked = 0; walked < MAX_RAY_CELLS; walked++) {
        // Ties go to x, then y, then z. Only one axis advances per turn, so a ray through an edge
        // still visits the cell beside it and cannot slip between two diagonal voxels.
        int axis = 0;
        if (next_t[1] < next_t[axis])
            axis = 1;
        if (next_t[2] < next_t[axis])
            axis = 2;
        cell[axis] += step[axis];
        next_t[axis] += delta_t[axis];
        copy3(out->cell, cell);
        if ((uint32_t)cell[0] >= MAP_SIZE || (uint32_t)cell[1] >= MAP_SIZE)
            return 0;
        if (cell[2] < 0) {
            // Above the map: the ray comes back only while it points down.
            if (step[2] <= 0)
                return 0;
            continue;
        }
        if (cell_solid(cell[0], cell[1], cell[2])) {
            out->hit = 1;
            // Even codes mean the ray moved toward higher coordinates on that axis, odd toward
            // lower: falling onto a floor gives 4, moving toward lower x gives 1.
            out->face = axis * 2 + (step[axis] < 0 ? 1 : 0);
            uint32_t color = 0;
            if (cell[2] <= 63)
                get_voxel_color(cell[0], cell[1], cell[2], &color);
            out->color = color;
            return 1;
        }
    }
    return 0;
}

int cast_ray_front_cell(const float direction[3], const float start[3], RayHit* out)
{
    int hit = cast_ray(direction, start, out);
    copy3(out->front, out->cell);
    if (hit) {
        int axis = out->face / 2;
        // Undoes the last step: face 4 on cell z 40 gives front z 39. Without a hit, front stays
        // equal to cell.
        out->front[axis] += (out->face & 1) ? 1 : -1;
    }
    return hit;
}

int hit_sprite_box(const float direction[3], const Sprite* sprite, float point[3], const float start[3])
{
    if (!sprite || !sprite->model)
        return 0;
    const Kv6Model* m = sprite->model;
    // Columns of A are the axes; solve A * u = v with the inverse.
    double a[3][3];
    for (int r = 0; r < 3; r++) {
        a[r][0] = sprite->axis_x[r];
        a[r][1] = sprite->axis_y[r];
        a[r][2] = sprite->axis_z[r];
    }
    double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                 a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                 a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    // A zero determinant means the axes do not span space, so there is no inverse to divide out.
    if (!std::isfinite(det) || det == 0.0)
        return 0;
    double inv[3][3];
    inv[0][0] = (a[1][1] * a[2][2] - a[1][2] * a[2][1]) / det;
    inv[0][1] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) / det;
    inv[0][2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) / det;
    inv[1][0] = (a[1][2] * a[2][0] - a[1][0] * a[2][2]) / det;
    inv[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) / det;
    inv[1][2] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) / det;
    inv[2][0] = (a[1][0] * a[2][1] - a[1][1] * a[2][0]) / det;
    inv[2][1] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) / det;
    inv[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) / det;
    double rel[3], origin[3], dir[3];
    for (int k = 0; k < 3; k++)
        rel[k] = (double)start[k] - sprite->position[k];
    for (int r = 0; r < 3; r++) {
        origin[r] = inv[r][0] * rel[0] + inv[r][1] * rel[1] + inv[r][2] * rel[2];
        // The direction is transformed but not normalised, so a parameter t marks the same point
        // in model space and in the world.
        dir[r] = inv[r][0] * direction[0] + inv[r][1] * direction[1] + inv[r][2] * direction[2];
    }
    const double lo[3] = {-m->pivot_x, -m->pivot_y, -m->pivot_z};
    const double hi[3] = {m->size_x - m->pivot_x, m->size_y - m->pivot_y, m->size_z - m->pivot_z};
    // Starting at 0 rejects boxes behind the start, and makes a start inside the box return itself
    // as the point.
    double t_enter = 0.0, t_exit = INFINITY;
    for (int k = 0; k < 3; k++) {
        if (!std::isfinite(origin[k]) || !std::isfinite(dir[k]))
            return 0;
        // A ray parallel to this pair of faces has no crossing to divide for; it misses unless it
        // already runs between them.
        if (dir[k] == 0.0) {
            if (origin[k] < lo[k] || origin[k] > hi[k])
                return 0;
            continue;
        }
        // With faces at -4 and 4, origin -10 and direction 2, the ray is between them from t 3 to
        // 7. The box is hit when the intervals of the three axes overlap, a single shared t
        // included.
        double t1 = (lo[k] - origin[k]) / dir[k], t2 = (hi[k] - origin[k]) / dir[k];
        if (t1 > t2)
            std::swap(t1, t2);
        t_enter = std::fmax(t_enter, t1);
        t_exit = std::fmin(t_exit, t2);
        if (t_enter > t_exit)
            return 0;
    }
    for (int k = 0; k < 3; k++)
        point[k] = (float)((double)start[k] + (double)direction[k] * t_enter);
    return 1;
}
