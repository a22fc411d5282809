/*
 * Samples the colour of each column's top voxel into map_image, falling back to the neutral tint.
 */
#include "client/presentation/map_image.h"

#include "client/presentation/ground_light.h"
#include "engine/map/map_query.h"

uint32_t map_image[MAP_IMAGE_SIZE * MAP_IMAGE_SIZE];

void build_map_image()
{
    for (int y = 0; y < MAP_IMAGE_SIZE; y++)
        for (int x = 0; x < MAP_IMAGE_SIZE; x++) {
            uint32_t color = NEUTRAL_TINT;
            if (!get_voxel_color(x, y, get_column_top_z(x, y), &color))
                color = NEUTRAL_TINT;
            // Lines fall on 0, 64 and so on to 448, so the far edges have none.
            const bool grid = x % MAP_GRID_STEP == 0 || y % MAP_GRID_STEP == 0;
            map_image[y * MAP_IMAGE_SIZE + x] = grid ? MAP_GRID_COLOR : color;
        }
}
