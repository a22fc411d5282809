/*
 * Supplies the team, tool, weapon and model numbers that the player code uses, with the held model
 * and ammunition of each gun.
 */
#pragma once
// TEMPORARY: folded into game_numbers.h/weapons.h at merge
#include <cstdint>

// set_player_team tests only for team 0, so this value also gets the _G models.
constexpr int32_t TEAM_NONE = -1;
// One past the playing teams 0 and 1, so it must not be used as an index into a two-team array.
constexpr int32_t TEAM_NEUTRAL = 2;

constexpr int32_t TOOL_SPADE = 0;
constexpr int32_t TOOL_BLOCK = 1;
constexpr int32_t TOOL_WEAPON = 2;
constexpr int32_t TOOL_GRENADE = 3;

constexpr int32_t WEAPON_SEMI = 0;
constexpr int32_t WEAPON_SMG = 1;
constexpr int32_t WEAPON_SHOTGUN = 2;
constexpr int32_t WEAPON_COUNT = 3;

constexpr int32_t MODEL_SPADE_3 = 0;
constexpr int32_t MODEL_BLOCK_3 = 1;
constexpr int32_t MODEL_SEMI_3 = 2;
constexpr int32_t MODEL_SMG_3 = 3;
constexpr int32_t MODEL_SHOTGUN_3 = 4;
constexpr int32_t MODEL_GRENADE_3 = 5;
// The _B and _G body models list their parts in the same order, so a _G id is its _B id plus 7:
// torso 13 and 20.
constexpr int32_t MODEL_PLAYERHEAD_B = 12;
constexpr int32_t MODEL_PLAYERTORSO_B = 13;
constexpr int32_t MODEL_PLAYERTORSOC_B = 14;
constexpr int32_t MODEL_PLAYERARMS_B = 15;
constexpr int32_t MODEL_PLAYERLEG_B = 16;
constexpr int32_t MODEL_PLAYERLEGC_B = 17;
constexpr int32_t MODEL_PLAYERDEAD_B = 18;
constexpr int32_t MODEL_PLAYERHEAD_G = 19;
constexpr int32_t MODEL_PLAYERTORSO_G = 20;
constexpr int32_t MODEL_PLAYERTORSOC_G = 21;
constexpr int32_t MODEL_PLAYERARMS_G = 22;
constexpr int32_t MODEL_PLAYERLEG_G = 23;
constexpr int32_t MODEL_PLAYERLEGC_G = 24;
constexpr int32_t MODEL_PLAYERDEAD_G = 25;
constexpr int32_t MODEL_INTEL_B = 26;
constexpr int32_t MODEL_INTEL_G = 27;

// The columns of a gun's row that the player record needs.
struct WeaponInfo {
    int32_t held_model;
    int32_t clip_size;
    int32_t reserve_size;
};

// Rows stand in WEAPON_* order, so a weapon number is its row index.
inline constexpr WeaponInfo weapon_table[WEAPON_COUNT] = {
    {MODEL_SEMI_3, 10, 50},
    {MODEL_SMG_3, 30, 120},
    {MODEL_SHOTGUN_3, 6, 48},
};
