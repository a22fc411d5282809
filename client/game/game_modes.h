#pragma once
#include <cstdint>

#include "client/game/teams.h"
#include "engine/map/sprite.h"
#include "engine/platform/bitmap_file.h"
#include "shared/messages.h"
#include "shared/mode_object.h"
#include "shared/player.h"

// The client's copy of the game mode: the match scores and the rule state
// of the game-mode objects, whose places are the first mode_object_count
// entries of world_objects.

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

// Capture the flag: objects 0 and 1 are the intels of team 0 and team 1,
// 2 and 3 their bases.
constexpr int32_t CTF_OBJECT_COUNT = 4;

// The operations that depend on the game mode, chosen by every StateData.
struct ModeHandlers {
    void (*read_state)(const StateData* state);
    void (*draw_hud)();
    void (*map_icon)(int object, Bitmap** bitmap, uint32_t* tint);
};

extern ModeHandlers mode_handlers;

// Chooses the handlers of a mode byte: capture the flag for MODE_CTF,
// territory control for any other value.
void select_mode_handlers(int mode);

// 1 when the mode part of a StateData can be applied: every carrier a
// player slot, every territory owner a team or neutral, every position
// finite. A state that fails is not applied at all.
int is_mode_state_valid(const StateData* state);

// The mode's part of a StateData. Both also clear the capture fields of
// every object, so nothing of an earlier map's captures is left.
void read_ctf_state(const StateData* state);
void read_tc_state(const StateData* state);

// The game-mode objects get their models and sizes; the table then holds
// exactly them.
void attach_mode_models();

// The model of a territory owned by owner: CP_B, CP_G, else CP_N.
int32_t get_territory_model(int32_t owner);

// The first-person HUD models of the modes, and the places they are drawn
// at: each place_ fills sprite (view space) and returns 1 when there is a
// model to show.
void draw_carried_intel();
void draw_near_territory();
int place_carried_intel(Sprite* sprite);
int place_near_territory(Sprite* sprite);
// The lowest territory within 16 of the local eye on x and y, or -1.
int find_near_territory();

void ctf_map_icon(int object, Bitmap** bitmap, uint32_t* tint);
void tc_map_icon(int object, Bitmap** bitmap, uint32_t* tint);

// A column letter A..H and a row digit 1..8 of the map's 64-unit grid;
// points beside the map take the nearest edge square.
extern char grid_label[3];
void format_grid_label(const Sprite* sprite);
