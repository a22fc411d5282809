/*
 * Sorts a model's voxels into columns and builds the prefix-sum table that locates each column's
 * run; it also deletes models.
 */
#include "engine/map/sprite.h"

#include <algorithm>

void index_kv6_columns(Kv6Model* model)
{
    if (!model)
        return;
    std::sort(model->voxels.begin(), model->voxels.end(), [](const Kv6Voxel& a, const Kv6Voxel& b) {
        if (a.x != b.x)
            return a.x < b.x;
        if (a.y != b.y)
            return a.y < b.y;
        return a.z < b.z;
    });
    size_t columns = (size_t)std::max(model->size_x, 0) * (size_t)std::max(model->size_y, 0);
    // Counts land one slot past their column, so the running sum turns them into starts: counts 2,
    // 0, 3 become 0, 2, 2, 5.
    model->column_start.assign(columns + 1, 0);
    for (const Kv6Voxel& v : model->voxels)
        if (v.x < model->size_x && v.y < model->size_y)
            model->column_start[(size_t)v.x * (size_t)model->size_y + v.y + 1]++;
    for (size_t i = 0; i < columns; i++)
        model->column_start[i + 1] += model->column_start[i];
}

void free_kv6_model(Kv6Model* model)
{
    delete model;
}
