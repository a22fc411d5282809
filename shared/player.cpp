/*
 * Holds the table of player slots and fills a record when a slot or a life begins.
 * init_player_slot sets up a slot from announced values; spawn_player places it on the map,
 * reading the team and weapon already stored there. Both go through reset_for_life, which refills
 * the stock with restock_player.
 */
#include "shared/player.h"

#include <cstring>

#include "engine/map/map_query.h"
#include "shared/geometry.h"

Player players[MAX_PLAYERS];

// A weapon number outside the table (a bad message) gets no model and no
// rounds instead of reading past the table.
static int32_t get_held_weapon_model(int32_t weapon)
{
    const WeaponInfo* row = find_weapon_info(weapon);
    return row ? row->held_model : -1;
}

static void fill_rounds(Player* player)
{
    const WeaponInfo* row = find_weapon_info(player->weapon);
    // Reads the stored weapon, so that must be set first: the row {MODEL_SMG_3, 30, 120} gives
    // clip 30 and reserve 120.
    player->clip = row ? row->clip_size : 0;
    player->reserve = row ? row->reserve_size : 0;
}


static void clear_keys(Player* player)
{
    player->key_forward = player->key_backward = 0;
    player->key_left = player->key_right = 0;
    player->key_jump = player->key_crouch = 0;
    player->key_sneak = player->key_use = 0;
}

// Standing torso and legs of the team; crouching swaps them elsewhere.
static void set_standing_models(Player* player, int32_t team)
{
    int32_t* m = player->sprite_models;
    m[PLAYER_SPRITE_TORSO] = team == 0 ? MODEL_PLAYERTORSO_B : MODEL_PLAYERTORSO_G;
    m[PLAYER_SPRITE_LEG_LEFT] = team == 0 ? MODEL_PLAYERLEG_B : MODEL_PLAYERLEG_G;
    m[PLAYER_SPRITE_LEG_RIGHT] = m[PLAYER_SPRITE_LEG_LEFT];
}

void set_player_team(Player* player, int32_t team)
{
    player->team = team;
    // Puts the body back on standing models whatever key_crouch says.
    set_standing_models(player, team);
    int32_t* m = player->sprite_models;
    m[PLAYER_SPRITE_ARMS] = team == 0 ? MODEL_PLAYERARMS_B : MODEL_PLAYERARMS_G;
    m[PLAYER_SPRITE_HEAD] = team == 0 ? MODEL_PLAYERHEAD_B : MODEL_PLAYERHEAD_G;
    m[PLAYER_SPRITE_DEAD] = team == 0 ? MODEL_PLAYERDEAD_B : MODEL_PLAYERDEAD_G;
    m[PLAYER_SPRITE_INTEL] = team == 0 ? MODEL_INTEL_G : MODEL_INTEL_B;
}

void set_held_tool_model(Player* player, int32_t tool)
{
    player->sprite_models[PLAYER_SPRITE_TOOL] =
        tool == TOOL_WEAPON ? get_held_weapon_model(player->weapon) : MODEL_GRENADE_3;
}

void restock_player(Player* player)
{
    player->blocks = FULL_BLOCKS;
    fill_rounds(player);
    player->grenades = FULL_GRENADES;
    player->health = FULL_HEALTH;
}

// What every (re)start of a life resets: input, motion, tool timers, full
// stock.
static void reset_for_life(Player* player)
{
    // This clears key_crouch too, so callers must also set the standing models, as both do.
    clear_keys(player);
    set_vector(player->velocity, 0.0f, 0.0f, 0.0f);
    player->next_use_time = 0.0;
    player->tool_timer = 0.0;
    player->reload_end_time = 0.0;
    player->next_footstep_time = 0.0;
    player->step_up_time = 0.0;
    player->wading = 0;
    player->airborne = 0;
    player->alive = 1;
    restock_player(player);
}

void init_player_slot(Player* player, int32_t tool, int32_t weapon, int32_t id, int32_t team,
                      int32_t score, uint32_t block_color, const char* name)
{
    Sprite* dead = &player->sprites[PLAYER_SPRITE_DEAD];
    dead->axis_x[2] = 0.0f;
    dead->axis_y[2] = 0.0f;
    // An axis length of 0.1 draws one model voxel as 0.1 world units; the zero z components keep
    // the other axes horizontal.
    set_vector(dead->axis_z, 0.0f, 0.0f, 0.1f);
    Sprite* torso = &player->sprites[PLAYER_SPRITE_TORSO];
    torso->axis_y[2] = 0.0f;
    set_vector(torso->axis_z, 0.0f, 0.0f, 0.1f);
    player->sprites[PLAYER_SPRITE_HEAD].axis_x[2] = 0.0f;

    player->weapon = weapon;
    player->tool = tool;
    // The middle of the map serves until spawn_player or a position update moves the player.
    set_vector(player->position, 256.0f, 256.0f, 128.0f);
    set_vector(player->eye, 256.0f, 256.0f, 128.0f);
    set_vector(player->strafe, 1.0f, 0.0f, 0.0f);
    set_vector(player->height, 0.0f, 0.0f, 1.0f);
    set_vector(player->forward, 0.0f, -1.0f, 0.0f);

    // set_held_tool_model would give the spade and the block the grenade model, so they are chosen
    // here. For the gun it reads player->weapon, stored above.
    if (tool == TOOL_SPADE)
        player->sprite_models[PLAYER_SPRITE_TOOL] = MODEL_SPADE_3;
    else if (tool == TOOL_BLOCK)
        player->sprite_models[PLAYER_SPRITE_TOOL] = MODEL_BLOCK_3;
    else
        set_held_tool_model(player, tool);

    player->block_color = block_color;
    set_player_team(player, team);
    player->score = score;

    player->connected = 1;
    reset_for_life(player);
    player->respawn_time = 0;
    player->own_half_destroy_time = 0;
    player->next_restock_time = 0;
    player->on_screen = player->near_center = player->in_range = 0;
    player->id = id;
    player->admin = 0;
    player->spam_count = 0;
    player->digging = 0;

    // strncpy writes no NUL when the name fills the count, hence the explicit one: a 20-character
    // name keeps its first 15.
    strncpy(player->name, name, PLAYER_NAME_SIZE - 1);
    player->name[PLAYER_NAME_SIZE - 1] = '\0';
}

int spawn_player(int slot, float x, float y)
{
    // The column index comes from truncating x and y, so they must lie in
    // the map before the conversion.
    if (!(x >= 0.0f && x < 512.0f) || !(y >= 0.0f && y < 512.0f))
        return -1;
    // Only the point is checked; slot must already be within 0 to MAX_PLAYERS - 1.
    Player* player = &players[slot];
    if (player->team == 0) {
        // Strafe is the player's right: with z down, facing +x puts it at +y, and forward x strafe
        // gives height (0, 0, 1).
        set_vector(player->strafe, 0.0f, 1.0f, 0.0f);
        set_vector(player->height, 0.0f, 0.0f, 1.0f);
        set_vector(player->forward, 1.0f, 0.0f, 0.0f);
    } else {
        set_vector(player->strafe, 0.0f, -1.0f, 0.0f);
        set_vector(player->height, 0.0f, 0.0f, 1.0f);
        set_vector(player->forward, -1.0f, 0.0f, 0.0f);
    }
    set_standing_models(player, player->team);
    player->sprite_models[PLAYER_SPRITE_TOOL] = get_held_weapon_model(player->weapon);

    int top = get_column_top_z((int32_t)x, (int32_t)y);
    // The standing body reaches 2.25 below position, so the feet start 0.15 clear of the ground:
    // top 60 gives z 57.6 and feet at 59.85.
    set_vector(player->position, x, y, (float)top - 2.4f);
    // The eye is copied outright, so no step-up lag carries into the new life.
    memcpy(player->eye, player->position, sizeof player->eye);
    player->tool = TOOL_WEAPON;
    player->block_color = DEFAULT_BLOCK_COLOR;
    // Team, weapon, score and name carry over from the previous life; the stock is refilled for
    // the stored weapon.
    reset_for_life(player);
    return 0;
}
