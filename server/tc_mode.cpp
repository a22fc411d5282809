/*
 * Runs the territory mode on the shared mode_objects, object_areas and team_score. reset_tc comes
 * first: it sets the object count that the other functions loop over, and the starting owners.
 * From then on each update_tc call keeps a fixed order: count the players near each territory,
 * turn the counts into a signed rate, announce it, advance the progress, then let
 * complete_captures hand over what is full. A win there resets the mode and sends the living
 * players through respawn_tc.
 */
#include "server/tc_mode.h"

#include "engine/map/map_query.h"
#include "engine/map/voxel_storage.h"
#include "server/game_mode.h"
#include "server/peer_send.h"
#include "server/player_messages.h"
#include "server/player_updates.h"
#include "server/spawn_placement.h"
#include "shared/clock.h"
#include "shared/scoreboard.h"

#include <algorithm>
#include <cmath>
#include <cstring>

constexpr int TC_SPAWN_REACH = 32;

// Clamped to the array's slots, so that loops over it cannot index past mode_objects.
static uint32_t get_territory_count()
{
    return std::min<uint32_t>(mode_object_count, MODE_OBJECT_SLOTS);
}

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
    // The fraction is cut off: a map that is 30% land gives 4.2 and so 4 territories, one that is
    // all land gives 7.
    int n = (int)((float)land / (float)MAP_COLUMNS * 4.0f + 3.0f);
    n = std::clamp(n, 3, 7);
    mode_object_count = (uint32_t)n;
    int w = MAP_SIZE / n;
    team_score[0] = team_score[1] = 0;
    // Zero is TEAM_0, so the owner and the capturing team must be set for each territory after
    // this clear.
    memset(mode_objects, 0, sizeof mode_objects);
    for (int k = 0; k < n; k++) {
        ModeObject& t = mode_objects[k];
        object_areas[k] = {k * w, 128, (k + 1) * w, 384};
        pick_surface_point(object_areas[k], t.position);
        // An odd count leaves the middle territory neutral: with n = 5, 0 and 1 go to team 0, 3
        // and 4 to team 1. An even count has no neutral one: with n = 4 the split is 0, 1 and 2,
        // 3.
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
        // Kept within columns 0 to 511: a territory at x = 20 gets 0 to 52.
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
    // The record has its own slot limit, so the smaller of the two counts is both copied and
    // reported.
    uint32_t n = std::min<uint32_t>(get_territory_count(), STATE_TERRITORY_SLOTS);
    for (uint32_t k = 0; k < n; k++) {
        part.territories[k].x = mode_objects[k].position[0];
        part.territories[k].y = mode_objects[k].position[1];
        part.territories[k].z = mode_objects[k].position[2];
        part.territories[k].owner = (int8_t)mode_objects[k].owner;
    }
    part.territory_count = n;
}

void settle_tc_objects()
{
    for (uint32_t k = 0; k < get_territory_count(); k++)
        if (settle_object((int)k))
            send_move_object((int)k, mode_objects[k].owner);
}

// Measures in x and y only, from player->position, so a living player sent here after a win is
// judged by where he stands. Of two equally close territories the lower index is kept.
void respawn_tc(Player* player)
{
    int best = -1;
    float best_distance = 2147483648.0f;
    for (uint32_t k = 0; k < get_territory_count(); k++) {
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
    if (best >= 0)
        pick_surface_point(mode_objects[best].spawn_area, point);
    else
        pick_surface_point(get_half_map_area(player->team), point);
    if (spawn_player(player->id, point[0], point[1]) == 0)
        send_create_player(player->id, point);
}

// A square around the territory with its edge excluded and height ignored: at exactly 16 units he
// does not count.
static int is_near(const Player& p, const ModeObject& t)
{
    return std::fabs(p.eye[0] - t.position[0]) < TERRITORY_REACH &&
           std::fabs(p.eye[1] - t.position[1]) < TERRITORY_REACH;
}

// The capturing side and its surplus over the other side.
static int32_t find_capture_rate(ModeObject& t)
{
    if (t.owner == TEAM_0 || t.owner == TEAM_1) {
        // 1 - owner is the other team. The rate turns negative when the owners are more: 1
        // attacker against 3 owners gives -2.
        t.capturing_team = 1 - t.owner;
        return t.nearby[t.capturing_team] - t.nearby[t.owner];
    }
    // A neutral territory goes to whichever side is the larger; a new
    // side starts from nothing, equal sides freeze it.
    int32_t side = t.capturing_team, rate = 0;
    if (t.nearby[0] > t.nearby[1]) {
        side = TEAM_0;
        rate = t.nearby[0] - t.nearby[1];
    } else if (t.nearby[1] > t.nearby[0]) {
        side = TEAM_1;
        rate = t.nearby[1] - t.nearby[0];
    }
    if (side != t.capturing_team) {
        t.capturing_team = side;
        t.progress = 0.0f;
    }
    return rate;
}

void update_tc(int64_t now)
{
    for (uint32_t k = 0; k < get_territory_count(); k++) {
        ModeObject& t = mode_objects[k];
        t.nearby[0] = t.nearby[1] = 0;
        for (int i = 0; i < MAX_PLAYERS; i++) {
            if (!is_living_player(i))
                continue;
            Player& p = players[i];
            if (!is_near(p, t))
                continue;
            t.nearby[p.team]++;
            // Any territory restocks whoever stands on it.
            if (is_standing_at(p, t))
                restock_at_base(&p, now);
        }
        int32_t rate = find_capture_rate(t);
        // A change at zero progress with no surplus is neither sent nor stored, so capture_rate
        // can differ from the rate just found.
        if (rate != t.capture_rate && (t.progress > 0.0f || rate > 0)) {
            t.capture_rate = rate;
            const CaptureProgress message{MSG_CAPTURE_PROGRESS, (uint8_t)k, (uint8_t)t.capturing_team,
                                          (int8_t)rate, t.progress};
            send_to_all_peers(&message, sizeof message);
        }
    }
    update_capture_progress(mode_objects, get_territory_count());
    complete_captures();
}

static void send_territory_capture(uint32_t k, int winning, int32_t team)
{
    const TerritoryCapture message{MSG_TERRITORY_CAPTURE, (uint8_t)k, (uint8_t)winning, (int8_t)team};
    send_to_all_peers(&message, sizeof message);
}

static int holds_every_territory(int32_t team)
{
    for (uint32_t j = 0; j < get_territory_count(); j++)
        if (mode_objects[j].owner != team && mode_objects[j].owner != TEAM_NEUTRAL)
            return 0;
    return 1;
}

void complete_captures()
{
    for (uint32_t k = 0; k < get_territory_count(); k++) {
        ModeObject& t = mode_objects[k];
        if (t.capture_rate <= 0 || t.progress < 1.0f)
            continue;
        int32_t winner = t.capturing_team;
        if (winner != TEAM_0 && winner != TEAM_1)
            continue;
        t.progress = 0.0f;
        t.capture_rate = 0;
        if (t.owner == TEAM_0 || t.owner == TEAM_1)
            team_score[t.owner]--;
        t.owner = winner;
        team_score[winner]++;
        if (!holds_every_territory(winner)) {
            send_territory_capture(k, 0, winner);
            continue;
        }
        // winner was copied because t refers to a slot of mode_objects, which the reset fills
        // anew. For the same reason the loop ends with a return: the remaining slots belong to the
        // new round.
        reset_game_mode();
        send_territory_capture(k, 1, winner);
        for (uint32_t j = 0; j < get_territory_count(); j++)
            send_move_object((int)j, mode_objects[j].owner);
        for (int i = 0; i < MAX_PLAYERS; i++)
            if (is_living_player(i))
                respawn_tc(&players[i]);
        return;
    }
}
