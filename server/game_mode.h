#pragma once
// The game mode of the run: capture the flag or territory control. Outside
// the two modes' own files everything reaches the mode through the five
// operations installed here and through the shared tables below.
#include "shared/messages.h"
#include "shared/mode_object.h"
#include "server/server_state.h"
#include "shared/player.h"

#include <cstdint>

// An operation the running mode does not have yet is left empty; callers
// skip an empty one.
struct GameMode {
    void (*fill_state)(StateData* record); // byte 11 and the mode's part of StateData
    void (*settle_objects)();
    void (*reset)();
    void (*respawn)(Player* player);
    void (*update)(int64_t now);
};

extern GameMode game_mode_ops;

extern ModeObject mode_objects[MODE_OBJECT_SLOTS];
extern uint32_t mode_object_count;
extern Area team_spawn_areas[2];
extern Area object_areas[MODE_OBJECT_SLOTS];
extern int32_t team_score[2];

// Sets game_mode and installs its operations: MODE_CTF, or MODE_TC for any
// other value.
void install_game_mode(int32_t mode);
// The mode's reset and its object settling, when it has them.
void reset_game_mode();
void settle_game_mode_objects();

// One settling step of mode object index: out of ground that has grown
// over it, or down into air beneath it, one voxel at a time. Layer 63 and
// anything below it count as ground, so nothing falls out of the map.
// 1 when it moved.
int settle_object(int index);

// 1 when the player stands at the object: his eye strictly within 2 in x
// and y of its position, and within 2 of where the eye is when he stands on
// its ground voxel.
int is_standing_at(const Player& player, const ModeObject& object);

// MoveObject for mode object index at its position, to every peer.
void send_move_object(int index, int32_t team);
