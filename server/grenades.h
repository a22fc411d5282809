#pragma once
// The server's live grenades: a packed table, the first live_grenade_count
// entries live. Thrown by GrenadeThrow, flown and bounced every tick, and
// exploded once their fuse has burnt: players around are hurt, a 3x3x3
// cube of the map goes, and every peer is told.
#include "shared/messages.h"

#include <cstdint>

constexpr int MAX_LIVE_GRENADES = 64;
// The longest fuse the server runs; what clients claim beyond it is cut.
constexpr float MAX_GRENADE_FUSE = 3.0f;
// A blast reaches players whose eye lies within this distance on every axis.
constexpr float GRENADE_REACH = 16.0f;
// The line of sight of a blast is followed this many cells at most.
constexpr int SIGHT_CELLS = 32;

struct Grenade {
    float position[3];
    float velocity[3]; // units per 1/32 s
    double explode_time; // game_time
    int32_t owner;
};

extern Grenade live_grenades[MAX_LIVE_GRENADES];
extern int live_grenade_count;

// No grenade is live (a new game).
void clear_live_grenades();

// Removes the live grenades of owner, keeping the table packed; a newcomer
// in that slot never inherits them.
void remove_player_grenades(int owner);

// The fuse a thrower's message claims, as the server runs it: 0 to 3 s, a
// value that is not a number counting as 3.
float clamp_grenade_fuse(float fuse);

// A joined player throws (or, as he dies, drops) a grenade: from his eye
// with his view plus his motion, while he has one and the table has room.
// The others get the throw with his slot, the server's start and the fuse
// the server runs.
void handle_grenade_throw(int slot, GrenadeThrow* message);

// Once a tick: every live grenade explodes when its time has passed, or
// else flies one step; each is handled exactly once.
void update_grenades();

// 1 when no solid voxel lies on the walk of cells from from to to (within
// its first SIGHT_CELLS cells; the start cell is not tested), else 0.
int check_line_of_sight(const float from[3], const float to[3]);
