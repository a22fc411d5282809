#pragma once
#include <cstdint>

// Small numberings both programs share and the messages carry.

// Teams: the slot's team, a territory's owner or capturing team.
constexpr int32_t TEAM_NONE = -1; // connected but not joined, or spectating
constexpr int32_t TEAM_0 = 0;     // models with the _B ending
constexpr int32_t TEAM_1 = 1;     // models with the _G ending
constexpr int32_t TEAM_NEUTRAL = 2;

// The tool in a player's hand.
constexpr int32_t TOOL_SPADE = 0;
constexpr int32_t TOOL_BLOCK = 1;
constexpr int32_t TOOL_WEAPON = 2;
constexpr int32_t TOOL_GRENADE = 3;

// The player's gun: the row of weapon_table.
constexpr int32_t WEAPON_SEMI = 0;
constexpr int32_t WEAPON_SMG = 1;
constexpr int32_t WEAPON_SHOTGUN = 2;
constexpr int32_t WEAPON_COUNT = 3;

// Body part of a Hit.
constexpr int32_t HIT_TORSO = 0;
constexpr int32_t HIT_HEAD = 1;
constexpr int32_t HIT_ARMS = 2;
constexpr int32_t HIT_LEGS = 3;
constexpr int32_t HIT_MELEE = 4;

// Kill type of a Kill; types up to KILL_GRENADE count for the killer's score.
constexpr int32_t KILL_BODY = 0;
constexpr int32_t KILL_HEAD = 1;
constexpr int32_t KILL_MELEE = 2;
constexpr int32_t KILL_GRENADE = 3;
constexpr int32_t KILL_FALL = 4;
constexpr int32_t KILL_TEAM_CHANGE = 5;
constexpr int32_t KILL_WEAPON_CHANGE = 6;

// Block action of a BlockAction.
constexpr int32_t BLOCK_BUILD = 0;
constexpr int32_t BLOCK_DESTROY = 1;
constexpr int32_t BLOCK_DESTROY_COLUMN = 2;
constexpr int32_t BLOCK_DESTROY_CUBE = 3;

// Model ids: indexes into the client's model_table, in the order of
// MODEL_NAMES. The server keeps the ids but loads no models.
constexpr int32_t MODEL_SPADE_3 = 0;
constexpr int32_t MODEL_BLOCK_3 = 1;
constexpr int32_t MODEL_SEMI_3 = 2;
constexpr int32_t MODEL_SMG_3 = 3;
constexpr int32_t MODEL_SHOTGUN_3 = 4;
constexpr int32_t MODEL_GRENADE_3 = 5;
constexpr int32_t MODEL_SPADE = 6;
constexpr int32_t MODEL_BLOCK = 7;
constexpr int32_t MODEL_SEMI = 8;
constexpr int32_t MODEL_SMG = 9;
constexpr int32_t MODEL_SHOTGUN = 10;
constexpr int32_t MODEL_GRENADE = 11;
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
constexpr int32_t MODEL_CP_B = 28;
constexpr int32_t MODEL_CP_G = 29;
constexpr int32_t MODEL_CP_N = 30;
constexpr int32_t MODEL_TEAM_B = 31;
constexpr int32_t MODEL_TEAM_G = 32;
constexpr int32_t MODEL_TRACER = 33;
constexpr int32_t MODEL_COUNT = 34;

// The model name list: the n-th name is model id n; every name ends with a
// comma. The file of a model and its recolouring follow from its name.
constexpr const char MODEL_NAMES[] =
    "SPADE_3,BLOCK_3,SEMI_3,SMG_3,SHOTGUN_3,GRENADE_3,"
    "SPADE,BLOCK,SEMI,SMG,SHOTGUN,GRENADE,"
    "PLAYERHEAD_B,PLAYERTORSO_B,PLAYERTORSOC_B,PLAYERARMS_B,PLAYERLEG_B,PLAYERLEGC_B,PLAYERDEAD_B,"
    "PLAYERHEAD_G,PLAYERTORSO_G,PLAYERTORSOC_G,PLAYERARMS_G,PLAYERLEG_G,PLAYERLEGC_G,PLAYERDEAD_G,"
    "INTEL_B,INTEL_G,CP_B,CP_G,CP_N,TEAM_B,TEAM_G,TRACER,";

constexpr int count_model_names()
{
    int n = 0;
    for (char c : MODEL_NAMES)
        n += c == ',';
    return n;
}
static_assert(count_model_names() == MODEL_COUNT, "one name per model id");
