#pragma once
#include <cstdint>

#include "engine/map/sprite.h"
#include "shared/game_numbers.h"
#include "shared/weapons.h"

constexpr int MAX_PLAYERS = 32;
constexpr int PLAYER_NAME_SIZE = 16;  // 15 characters and a NUL

// The third-person body as placed models.
constexpr int PLAYER_SPRITE_TOOL = 0;
constexpr int PLAYER_SPRITE_DEAD = 1;
constexpr int PLAYER_SPRITE_TORSO = 2;
constexpr int PLAYER_SPRITE_ARMS = 3;
constexpr int PLAYER_SPRITE_LEG_LEFT = 4;
constexpr int PLAYER_SPRITE_LEG_RIGHT = 5;
constexpr int PLAYER_SPRITE_HEAD = 6;
constexpr int PLAYER_SPRITE_INTEL = 7;
constexpr int PLAYER_SPRITES = 8;

constexpr uint32_t DEFAULT_BLOCK_COLOR = 0x7F7F7F;
constexpr int32_t FULL_BLOCKS = 50;
constexpr int32_t FULL_GRENADES = 3;
constexpr int32_t FULL_HEALTH = 100;

// One player slot; the slot index is the player id on the wire. The record
// itself never goes on the wire or into a file.
//
// Models are referenced by model id in sprite_models (MODEL_*): the server
// loads no models, and the client points sprites[i].model at its loaded
// model for that id when it draws, so a model reload never leaves a sprite
// on a freed model.
//
// z grows downward; position is at eye height, the body reaching from
// z - 0.45 down to z + 2.25 (z + 1.35 crouched). Velocity is in units per
// 1/32 second. Times are game_time seconds, kept in double like the clock.
struct Player {
    Sprite sprites[PLAYER_SPRITES];
    int32_t sprite_models[PLAYER_SPRITES];
    float position[3];
    float eye[3];       // position, but lagging for 0.25 s after a step-up
    float velocity[3];
    float strafe[3];    // horizontal, to the right
    float height[3];    // down: forward x strafe
    float forward[3];
    int32_t team;       // TEAM_NONE, 0 or 1
    int32_t weapon;     // WEAPON_*
    int32_t key_forward, key_backward, key_left, key_right;
    int32_t key_jump;   // one-shot: the movement step clears it
    int32_t key_crouch, key_sneak, key_use;
    int32_t tool;       // TOOL_*
    uint32_t block_color;  // 0x00RRGGBB
    int32_t alive;
    int32_t connected;
    int32_t airborne;
    int32_t wading;     // the last landing ended in the bottom water layer
    int32_t score;
    int32_t blocks;
    int32_t clip;
    int32_t reserve;
    int32_t grenades;
    int32_t health;
    double next_use_time;
    double tool_timer;        // a running dig or a pulled grenade's fuse; 0 none
    double reload_end_time;   // 0 no reload
    double next_footstep_time;
    double step_up_time;
    int64_t respawn_time;     // server: calendar seconds; client: whole game_time seconds
    int64_t own_half_destroy_time;
    int64_t next_restock_time;
    int32_t on_screen, near_center, in_range;
    int32_t id;
    int32_t admin;
    int32_t spam_count;
    int32_t digging;          // the last spade use was a dig
    void* peer;               // the server's connection of this slot
    char name[PLAYER_NAME_SIZE];
};

extern Player players[MAX_PLAYERS];

// Sets up a slot that a message announced: the body sprites' fixed axes,
// default vectors, full stock, team models, a name of at most 15
// characters. peer is left alone.
void init_player_slot(Player* player, int32_t tool, int32_t weapon, int32_t id, int32_t team,
                      int32_t score, uint32_t block_color, const char* name);

// Places the player of slot for a (re)spawn on the column that holds
// (x, y), 2.4 above its top, facing +x for team 0 and -x otherwise, with the
// gun in hand and full stock. A point that is not finite or outside
// [0, 512) is refused: returns -1 and the record is unchanged; else 0.
int spawn_player(int slot, float x, float y);

// Full blocks, clip, reserve, grenades and health.
void restock_player(Player* player);

// Stores the team and gives the body the team's models: team 0 the _B
// models, any other value the _G models; the carried intel is the other
// team's.
void set_player_team(Player* player, int32_t team);

// Held model for tool: the gun's model for TOOL_WEAPON, the grenade for any
// other value (callers choose the spade and block models themselves).
void set_held_tool_model(Player* player, int32_t tool);
