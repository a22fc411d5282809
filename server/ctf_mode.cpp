#include "server/ctf_mode.h"

#include "server/game_mode.h"
#include "server/player_messages.h"
#include "server/server_state.h"
#include "server/server_config.h"
#include "server/spawn_placement.h"

#include <cstring>

static const Area CTF_AREAS[2] = {{0, 128, 128, 386}, {386, 128, 512, 386}};

void reset_ctf()
{
    for (int t = 0; t < 2; t++)
        team_spawn_areas[t] = object_areas[t] = CTF_AREAS[t];
    mode_object_count = CTF_OBJECT_COUNT;
    memset(mode_objects, 0, sizeof mode_objects);
    mode_objects[0].owner = -1;
    mode_objects[1].owner = -1;
    // The order of the draws: intel 0, intel 1, base 0, base 1.
    pick_surface_point(object_areas[0], mode_objects[0].position);
    pick_surface_point(object_areas[1], mode_objects[1].position);
    pick_surface_point(object_areas[0], mode_objects[CTF_BASE_0].position);
    pick_surface_point(object_areas[1], mode_objects[CTF_BASE_0 + 1].position);
    team_score[0] = team_score[1] = 0;
}

void fill_ctf_state(StateData* record)
{
    record->mode = MODE_CTF;
    CtfStatePart& part = record->mode_part.ctf;
    part.team_score[0] = (uint32_t)team_score[0];
    part.team_score[1] = (uint32_t)team_score[1];
    part.capture_limit = (uint32_t)capture_limit;
    part.carried_flags = 0;
    for (int i = 0; i < 2; i++) {
        const ModeObject& intel = mode_objects[i];
        // Bit 1 tells about team 0's intel, bit 0 about team 1's.
        if (intel.owner >= 0) {
            part.carried_flags |= i == 0 ? 2u : 1u;
            part.intel[i].carrier = (uint8_t)intel.owner;
        } else {
            memcpy(part.intel[i].position, intel.position, sizeof intel.position);
        }
        memcpy(part.base[i], mode_objects[CTF_BASE_0 + i].position, sizeof part.base[i]);
    }
}

void respawn_ctf(Player* player)
{
    float point[3];
    pick_surface_point(team_spawn_areas[player->team == TEAM_0 ? 0 : 1], point);
    if (spawn_player(player->id, point[0], point[1]) == 0)
        send_create_player(player->id, point);
}
