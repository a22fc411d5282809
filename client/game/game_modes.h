#pragma once
#include <cstdint>

#include "engine/map/sprite.h"
#include "engine/platform/bitmap_file.h"
#include "shared/messages.h"
#include "shared/mode_object.h"
#include "shared/player.h"

// The client's copy of the teams and the game mode: names and colours, the
// match scores and the rule state of the game-mode objects.

constexpr int TEAM_NAME_SIZE = 10; // 9 characters and a NUL

struct TeamInfo {
    char name[TEAM_NAME_SIZE];
    uint32_t color; // 0xFFRRGGBB
};

extern TeamInfo teams[2];

struct MatchState {
    int32_t mode; // MODE_CTF or MODE_TC
    int32_t team_score[2];
    int32_t capture_limit;
    int32_t mode_object_count;
    int32_t score_order[MAX_PLAYERS];
    int32_t win_banner_end;
};

extern MatchState match_state;
extern ModeObject mode_objects[MODE_OBJECT_SLOTS];

// The operations that depend on the game mode, chosen by every StateData.
struct ModeHandlers {
    void (*read_state)(const StateData* state);
    void (*draw_hud)();
    void (*map_icon)(int object, Bitmap** bitmap, uint32_t* tint);
};

extern ModeHandlers mode_handlers;

// Copies at most 9 characters of name and the colour into teams[team];
// another team index changes nothing.
void set_team_info(const char* name, int team, uint32_t color);

// Chooses the handlers of a mode byte: capture the flag for MODE_CTF,
// territory control for any other value.
void select_mode_handlers(int mode);

void read_ctf_state(const StateData* state);
void read_tc_state(const StateData* state);
void attach_mode_models();
void draw_carried_intel();
void draw_near_territory();
void ctf_map_icon(int object, Bitmap** bitmap, uint32_t* tint);
void tc_map_icon(int object, Bitmap** bitmap, uint32_t* tint);

extern char grid_label[3];
void format_grid_label(const Sprite* sprite);
