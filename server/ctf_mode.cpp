/*
 * Runs capture the flag: it places two intels and two bases, checks the living players against
 * them on each update and tells the peers what changed. The state lies in the shared mode_objects
 * and team_score; entries 0 and 1 are the intels of teams 0 and 1, and the bases follow from
 * CTF_BASE_0. An intel's owner is its carrier's slot, or -1 when it lies on the map, and this
 * decides whether it can be picked up, settled, captured or dropped. reset_ctf has to place the
 * objects before the other functions use them.
 */
#include "server/ctf_mode.h"

#include "engine/map/map_query.h"
#include "server/game_mode.h"
#include "server/peer_send.h"
#include "server/player_messages.h"
#include "server/player_updates.h"
#include "server/server_state.h"
#include "server/server_config.h"
#include "server/spawn_placement.h"

#include <algorithm>
#include <cmath>
#include <cstring>

static const Area CTF_AREAS[2] = {{0, 128, 128, 386}, {386, 128, 512, 386}};

// The last x or y that still lies inside the map.
constexpr float MAP_EDGE_INSIDE = 511.99997f;

void reset_ctf()
{
    for (int t = 0; t < 2; t++)
        team_spawn_areas[t] = object_areas[t] = CTF_AREAS[t];
    mode_object_count = CTF_OBJECT_COUNT;
    memset(mode_objects, 0, sizeof mode_objects);
    // The memset leaves 0 here, which is a valid slot, so without these two lines the player of
    // slot 0 would count as carrying both intels.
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
            // The flags tell which of carrier and position was filled in: 2 when only team 0's
            // intel is carried, 3 when both are.
            part.carried_flags |= i == 0 ? 2u : 1u;
            part.intel[i].carrier = (uint8_t)intel.owner;
        } else {
            memcpy(part.intel[i].position, intel.position, sizeof intel.position);
        }
        memcpy(part.base[i], mode_objects[CTF_BASE_0 + i].position, sizeof part.base[i]);
    }
}

void settle_ctf_objects()
{
    for (int i = 0; i < CTF_OBJECT_COUNT; i++) {
        // A carried intel does not lie on the ground, so it is left alone; the bases are settled
        // in any case.
        if (i < 2 && mode_objects[i].owner >= 0)
            continue;
        if (settle_object(i))
            send_move_object(i, 0);
    }
}

void respawn_ctf(Player* player)
{
    float point[3];
    pick_surface_point(team_spawn_areas[player->team == TEAM_0 ? 0 : 1], point);
    // The peers hear of the new player only when spawn_player reports success with 0.
    if (spawn_player(player->id, point[0], point[1]) == 0)
        send_create_player(player->id, point);
}

static void send_intel_capture(int slot, int winning)
{
    const IntelCapture message{MSG_INTEL_CAPTURE, (uint8_t)slot, (uint8_t)winning};
    send_to_all_peers(&message, sizeof message);
}

// The team of slot reached the capture limit: new objects and scores,
// and every living player starts again at his team's end.
static void win_ctf(int slot)
{
    // The reset comes first so that the object messages and respawns below belong to the new
    // round.
    reset_game_mode();
    send_intel_capture(slot, 1);
    for (int i = 0; i < CTF_OBJECT_COUNT; i++)
        send_move_object(i, 0);
    for (int i = 0; i < MAX_PLAYERS; i++)
        if (is_living_player(i))
            respawn_ctf(&players[i]);
}

static void capture_intel(int slot)
{
    Player& p = players[slot];
    int t = p.team;
    // A player scores with the other team's intel: team 0 brings home intel 1, team 1 intel 0.
    int intel = 1 - t;
    p.score += CAPTURE_SCORE;
    // With a limit of 10 and a score of 9 this capture wins. The score is not raised first, and
    // the return keeps the steps below from changing the new round's objects and score.
    if (team_score[t] + 1 >= capture_limit) {
        win_ctf(slot);
        return;
    }
    pick_surface_point(object_areas[intel], mode_objects[intel].position);
    team_score[t]++;
    mode_objects[intel].owner = -1;
    send_intel_capture(slot, 0);
    send_move_object(intel, 0);
}

void update_ctf(int64_t now)
{
    for (int i = 0; i < MAX_PLAYERS; i++) {
        if (!is_living_player(i))
            continue;
        Player& p = players[i];
        int t = p.team;
        ModeObject& enemy_intel = mode_objects[1 - t];
        // The base is tested before the pickup, so an intel freed by a capture can be taken again
        // in the same pass by anyone standing at its new place.
        if (is_standing_at(p, mode_objects[CTF_BASE_0 + t])) {
            if (enemy_intel.owner == p.id)
                capture_intel(i);
            else
                restock_at_base(&p, now);
        }
        // Slots are visited in rising order: when two players reach the intel in the same update,
        // the lower slot gets it, as the owner is then no longer -1.
        if (enemy_intel.owner == -1 && is_standing_at(p, enemy_intel)) {
            enemy_intel.owner = p.id;
            const IntelPickup message{MSG_INTEL_PICKUP, (uint8_t)i};
            send_to_all_peers(&message, sizeof message);
        }
    }
}

void drop_intel(int slot)
{
    if (game_mode != MODE_CTF || slot < 0 || slot >= MAX_PLAYERS)
        return;
    const Player& p = players[slot];
    ModeObject& intel = mode_objects[p.team == TEAM_0 ? 1 : 0];
    // A call for a player who carries nothing ends here without a message.
    if (intel.owner != slot)
        return;
    // Outside the map the intel lands at the nearest point inside it.
    float x = std::isnan(p.position[0]) ? 0.0f : std::clamp(p.position[0], 0.0f, MAP_EDGE_INSIDE);
    // clamp would let a NaN through, and turning a NaN into an int32_t below is undefined, so 0
    // takes its place.
    float y = std::isnan(p.position[1]) ? 0.0f : std::clamp(p.position[1], 0.0f, MAP_EDGE_INSIDE);
    float z = std::isnan(p.position[2]) ? 0.0f : std::clamp(p.position[2], 0.0f, 63.0f);
    intel.position[0] = x;
    intel.position[1] = y;
    // The top of the ground beneath him, or his own cell inside the ground.
    intel.position[2] = (float)get_floor_z((int32_t)x, (int32_t)y, (int32_t)z);
    intel.owner = -1;
    const IntelDrop message{MSG_INTEL_DROP, (uint8_t)slot, {0, 0}, x, y, intel.position[2]};
    send_to_all_peers(&message, sizeof message);
}
