#pragma once
#include <cstdint>

#include "shared/game_numbers.h"

// One gun: everything that makes the three guns differ is data in this row.
// The table never goes on the wire or into a file; the client keeps the
// loaded scope pictures in a table of its own, indexed like this one.
struct WeaponInfo {
    int32_t view_model;          // first-person model id
    int32_t held_model;          // model id held by other players
    const char* scope_picture;   // picture file of the scope
    int32_t damage_torso;        // damage by HIT_TORSO .. HIT_LEGS
    int32_t damage_head;
    int32_t damage_arms;
    int32_t damage_legs;
    const char* shoot_sound;
    const char* reload_sound;
    float fire_interval;         // seconds between shots
    float reload_time;           // seconds of one reload step
    float spread;                // random deviation added to each axis of a shot
    float recoil_up;             // pitch kick per shot, negative is up
    float recoil_side;           // yaw kick factor per shot
    int32_t clip_size;
    int32_t reserve_size;
    int32_t reload_whole_clip;   // 1: a step fills the clip; 0: a step loads one round
    int32_t pellets;             // rays per shot
    int32_t close_range;         // below this distance the server triples damage; 0 never
};

extern const WeaponInfo weapon_table[WEAPON_COUNT];

// The row of weapon, or nullptr for a number outside the table.
const WeaponInfo* find_weapon_info(int32_t weapon);
