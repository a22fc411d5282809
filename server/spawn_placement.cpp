#include "server/spawn_placement.h"

#include "engine/map/map_query.h"
#include "server/game_mode.h"
#include "shared/random.h"

constexpr int SURFACE_DRAWS = 32;

// An empty or inverted rectangle gives its first column instead of a
// division by zero.
static int32_t draw_in(int32_t lo, int32_t hi)
{
    int32_t span = hi - lo;
    return span > 0 ? lo + next_random() % span : lo;
}

void pick_surface_point(const Area& area, float point[3])
{
    for (int draw = 0; draw < SURFACE_DRAWS; draw++) {
        int32_t x = draw_in(area.x0, area.x1);
        int32_t y = draw_in(area.y0, area.y1);
        point[0] = (float)x + 0.5f;
        point[1] = (float)y + 0.5f;
        point[2] = (float)get_column_top_z(x, y);
        if (point[2] < 63.0f)
            return;
    }
}

Area get_half_map_area(int32_t team)
{
    return team == TEAM_0 ? Area{0, 0, 256, 512} : Area{256, 0, 512, 512};
}

void pick_first_spawn_point(int32_t team, float point[3])
{
    int32_t side = team == TEAM_0 ? 0 : 1;
    if (game_mode == MODE_CTF) {
        pick_surface_point(team_spawn_areas[side], point);
        return;
    }
    int owned[MODE_OBJECT_SLOTS];
    int count = 0;
    for (uint32_t k = 0; k < mode_object_count && k < MODE_OBJECT_SLOTS; k++)
        if (mode_objects[k].owner == team)
            owned[count++] = (int)k;
    // The rules leave every team a territory; should that ever fail, the
    // team's own half stands in.
    if (count == 0) {
        pick_surface_point(get_half_map_area(team), point);
        return;
    }
    pick_surface_point(mode_objects[owned[next_random() % count]].spawn_area, point);
}
