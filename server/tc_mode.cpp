#include "server/tc_mode.h"

#include "engine/map/map_query.h"
#include "engine/map/voxel_storage.h"
#include "server/game_mode.h"
#include "server/player_messages.h"
#include "server/spawn_placement.h"

#include <algorithm>
#include <cmath>
#include <cstring>

constexpr int TC_SPAWN_REACH = 32;

static uint32_t count_land_columns()
{
    uint32_t land = 0;
    for (int y = 0; y < MAP_SIZE; y++)
        for (int x = 0; x < MAP_SIZE; x++)
            land += get_column_top_z(x, y) < 63;
    return land;
}

void reset_tc()
{
    uint32_t land = count_land_columns();
    int n = (int)((float)land / (float)MAP_COLUMNS * 4.0f + 3.0f);
    n = std::clamp(n, 3, 7);
    mode_object_count = (uint32_t)n;
    int w = MAP_SIZE / n;
    team_score[0] = team_score[1] = 0;
    memset(mode_objects, 0, sizeof mode_objects);
    for (int k = 0; k < n; k++) {
        ModeObject& t = mode_objects[k];
        object_areas[k] = {k * w, 128, (k + 1) * w, 384};
        pick_surface_point(object_areas[k], t.position);
        if (k < n / 2) {
            t.owner = TEAM_0;
            team_score[0]++;
        } else if (k > (n - 1) / 2) {
            t.owner = TEAM_1;
            team_score[1]++;
        } else {
            t.owner = TEAM_NEUTRAL;
        }
        t.capture_rate = 0;
        t.capturing_team = TEAM_NEUTRAL;
        t.progress = 0.0f;
        t.spawn_area = {(int32_t)std::max(0.0f, t.position[0] - TC_SPAWN_REACH),
                        (int32_t)std::max(0.0f, t.position[1] - TC_SPAWN_REACH),
                        (int32_t)std::min(511.0f, t.position[0] + TC_SPAWN_REACH),
                        (int32_t)std::min(511.0f, t.position[1] + TC_SPAWN_REACH)};
    }
}

void fill_tc_state(StateData* record)
{
    record->mode = MODE_TC;
    TcStatePart& part = record->mode_part.tc;
    uint32_t n = std::min<uint32_t>(mode_object_count, STATE_TERRITORY_SLOTS);
    for (uint32_t k = 0; k < n; k++) {
        part.territories[k].x = mode_objects[k].position[0];
        part.territories[k].y = mode_objects[k].position[1];
        part.territories[k].z = mode_objects[k].position[2];
        part.territories[k].owner = (int8_t)mode_objects[k].owner;
    }
    part.territory_count = n;
}

void respawn_tc(Player* player)
{
    int best = 0;
    float best_distance = 2147483648.0f;
    for (uint32_t k = 0; k < mode_object_count && k < MODE_OBJECT_SLOTS; k++) {
        if (mode_objects[k].owner != player->team)
            continue;
        float dx = player->position[0] - mode_objects[k].position[0];
        float dy = player->position[1] - mode_objects[k].position[1];
        float d = std::sqrt(dx * dx + dy * dy);
        if (d < best_distance) {
            best_distance = d;
            best = (int)k;
        }
    }
    float point[3];
    pick_surface_point(mode_objects[best].spawn_area, point);
    if (spawn_player(player->id, point[0], point[1]) == 0)
        send_create_player(player->id, point);
}
