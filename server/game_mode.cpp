/*
 * Holds the tables shared by both modes and the operations through which callers reach the running
 * one. install_game_mode has to come first: until then the operations are empty, and a reset or a
 * settling call does nothing. settle_object only changes a position; telling the peers is a
 * separate call to send_move_object.
 */
#include "server/game_mode.h"

#include "engine/map/map_query.h"
#include "server/ctf_mode.h"
#include "server/peer_send.h"
#include "server/tc_mode.h"

#include <cmath>

GameMode game_mode_ops;

ModeObject mode_objects[MODE_OBJECT_SLOTS];
uint32_t mode_object_count;
Area team_spawn_areas[2];
Area object_areas[MODE_OBJECT_SLOTS];
int32_t team_score[2];

void install_game_mode(int32_t mode)
{
    if (mode == MODE_CTF) {
        game_mode = MODE_CTF;
        game_mode_ops = {fill_ctf_state, settle_ctf_objects, reset_ctf, respawn_ctf, update_ctf};
    } else {
        game_mode = MODE_TC;
        game_mode_ops = {fill_tc_state, settle_tc_objects, reset_tc, respawn_tc, update_tc};
    }
}

void reset_game_mode()
{
    if (game_mode_ops.reset)
        game_mode_ops.reset();
}

void settle_game_mode_objects()
{
    if (game_mode_ops.settle_objects)
        game_mode_ops.settle_objects();
}

constexpr int32_t GROUND_LAYER = 63;
// A standing player's eye is this far above the ground voxel he stands on.
constexpr float EYE_ABOVE_GROUND = 2.25f;
constexpr float STANDING_REACH = 2.0f;

int is_standing_at(const Player& player, const ModeObject& object)
{
    // For an object at z 60 the expected eye height is 57.75, so an eye strictly between 55.75 and
    // 59.75 passes.
    return std::fabs(player.eye[0] - object.position[0]) < STANDING_REACH &&
           std::fabs(player.eye[1] - object.position[1]) < STANDING_REACH &&
           std::fabs(player.eye[2] - (object.position[2] - EYE_ABOVE_GROUND)) < STANDING_REACH;
}

int settle_object(int index)
{
    if (index < 0 || index >= MODE_OBJECT_SLOTS)
        return 0;
    float* position = mode_objects[index].position;
    int32_t cx = (int32_t)position[0], cy = (int32_t)position[1], cz = (int32_t)position[2];
    // With ground from layer 58 down, an object at z 60 rises to 59, then to 58, and rests there,
    // as 57 is clear and 58 solid. Each call moves it one voxel, so coming to rest can take
    // several.
    if (is_voxel_solid_bounded(cx, cy, cz - 1)) {
        position[2] -= 1.0f;
        return 1;
    }
    if (cz < GROUND_LAYER && !is_voxel_solid_bounded(cx, cy, cz)) {
        position[2] += 1.0f;
        return 1;
    }
    return 0;
}

void send_move_object(int index, int32_t team)
{
    const ModeObject& object = mode_objects[index];
    const MoveObject message{MSG_MOVE_OBJECT, (uint8_t)index, (int8_t)team, 0,
                             object.position[0], object.position[1], object.position[2]};
    send_to_all_peers(&message, sizeof message);
}
