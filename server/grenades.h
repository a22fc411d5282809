#pragma once
// The server's live grenades: a packed table, the first live_grenade_count
// entries live.
#include <cstdint>

constexpr int MAX_LIVE_GRENADES = 64;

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
