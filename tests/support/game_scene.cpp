/*
 * Builds a repeatable game scene directly in the client's global state, with no server involved.
 * The assets are loaded first, then build_game_scene sets the clock, map and models and places
 * everything else relative to the local player's view. Positions come from index arithmetic
 * instead of random numbers, so they repeat for the same map. Afterwards advance_game_scene moves
 * the clock and renews the particles, turn_scene_view turns the local view, and
 * select_scene_block_tool puts a block in the local player's hand.
 */
#include "tests/support/game_scene.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "client/game/block_palette.h"
#include "client/game/client_config.h"
#include "client/game/client_state.h"
#include "client/game/game_modes.h"
#include "client/game/hud_images.h"
#include "client/game/key_bindings.h"
#include "client/game/particles.h"
#include "client/game/voxel_models.h"
#include "client/game/world_objects.h"
#include "client/presentation/fonts.h"
#include "client/presentation/map_image.h"
#include "client/presentation/message_log.h"
#include "engine/map/map_query.h"
#include "engine/map/ray_cast.h"
#include "engine/render/render_target.h"
#include "shared/clock.h"
#include "shared/geometry.h"
#include "shared/language.h"
#include "shared/player.h"
#include "tests/support/render_harness.h"

namespace {

constexpr double SCENE_TIME = 200.0;
constexpr uint32_t SCENE_TEAM_COLORS[2] = {0xFF2C6EE8, 0xFF34B83C};
constexpr int OTHER_PLAYERS = MAX_PLAYERS - 1;
constexpr float SCENE_PITCH = 0.18f; // looking a little down, over the others

// The scene's base yaw in radians, set by place_local_player. turn_scene_view adds to it without
// storing the sum, so turns do not accumulate.
float local_yaw = 0.0f;


// A player's view from yaw and pitch (z down; yaw 0 looks along -y).
void aim_player(Player* p, float yaw, float pitch)
{
    CameraAxes axes = make_camera_axes(yaw, pitch, 0.0f);
    memcpy(p->strafe, axes.right, sizeof p->strafe);
    memcpy(p->height, axes.down, sizeof p->height);
    memcpy(p->forward, axes.forward, sizeof p->forward);
}

float ground_z(float x, float y)
{
    // The mask wraps both coordinates into 0..511, the range of map columns.
    return (float)get_column_top_z((int32_t)x & 511, (int32_t)y & 511);
}

// A point d units ahead of the local eye, turned by a from the view.
void point_ahead(float d, float a, float out[2])
{
    const Player& local = players[0];
    // Yaw 0 looks along -y: from an eye at (256.5, 300.5), d = 10 and a = 0 give (256.5, 290.5).
    out[0] = local.eye[0] + d * std::sin(local_yaw + a);
    out[1] = local.eye[1] - d * std::cos(local_yaw + a);
    // Clamping keeps points beyond an edge at the border; ground_z would otherwise take their
    // height from the opposite side of the map.
    out[0] = std::fmin(std::fmax(out[0], 1.5f), 510.5f);
    out[1] = std::fmin(std::fmax(out[1], 1.5f), 510.5f);
}

void place_local_player()
{
    // Looks for the highest ground among columns 200..311 both ways. z grows downwards, so the
    // highest top has the smallest z; on a tie the column found first stays, beginning with the
    // center.
    int best_x = 256, best_y = 256;
    for (int y = 200; y < 312; y++)
        for (int x = 200; x < 312; x++)
            if (get_column_top_z(x, y) < get_column_top_z(best_x, best_y))
                best_x = x, best_y = y;
    Player& local = players[0];
    init_player_slot(&local, TOOL_WEAPON, WEAPON_SEMI, 0, TEAM_0, 4, DEFAULT_BLOCK_COLOR, "Local");
    const float eye_z = ground_z((float)best_x, (float)best_y) - 2.4f;
    set_vector(local.position, best_x + 0.5f, best_y + 0.5f, eye_z);
    memcpy(local.eye, local.position, sizeof local.eye);
    // Solves (sin yaw, -cos yaw) for the direction to the map's center. An eye at (256, 300) gives
    // atan2(0, 44) = 0, a look along -y.
    local_yaw = std::atan2(256.0f - local.eye[0], -(256.0f - local.eye[1]));
    // This close to the center that direction says little, so a fixed yaw is used.
    if (std::fabs(local.eye[0] - 256.0f) < 4 && std::fabs(local.eye[1] - 256.0f) < 4)
        local_yaw = 0.6f;
    aim_player(&local, local_yaw, SCENE_PITCH);
    local.health = 80;
    local.clip = 6;
    client_state.local_player = 0;
}

// Others in a fan ahead, both teams, every tool, some walking, some
// crouched, one dead and one carrying the enemy intel.
void place_other_players()
{
    for (int k = 0; k < OTHER_PLAYERS; k++) {
        const int slot = k + 1;
        Player& p = players[slot];
        const int team = slot % 2;
        const int tool = k % 4;
        char name[PLAYER_NAME_SIZE];
        snprintf(name, sizeof name, "%s %d", team == 0 ? "Blue" : "Green", slot);
        init_player_slot(&p, tool, k % 3, slot, team, (k * 7) % 11, block_palette.colors[(k * 9) % 64], name);
        float at[2];
        // The angles run evenly from -0.5 to 0.5 radians while the distances jump about within
        // 8..63: 8, 45, 26 for the first three. Neighbors in the fan thus stand at different
        // depths.
        point_ahead(8.0f + (float)((k * 37) % 56), -0.5f + 1.0f * (float)k / (OTHER_PLAYERS - 1), at);
        set_vector(p.position, at[0], at[1], ground_z(at[0], at[1]) - 2.4f);
        memcpy(p.eye, p.position, sizeof p.eye);
        // 3.1 is nearly half a turn, so the first of them looks back towards the local player;
        // each further one is turned by another 0.7.
        aim_player(&p, local_yaw + 3.1f + 0.7f * (float)k, 0.1f * (float)(k % 5) - 0.2f);
        if (k % 3 == 0) {
            for (int i = 0; i < 2; i++)
                p.velocity[i] = 0.25f * p.forward[i];
        }
        // Crouching takes more than the key: position and eye sink by 0.9, as z grows downwards,
        // and torso and legs need their crouched models.
        if (k % 5 == 1) {
            p.key_crouch = 1;
            p.position[2] += 0.9f;
            p.eye[2] += 0.9f;
            p.sprite_models[PLAYER_SPRITE_TORSO] = team == 0 ? MODEL_PLAYERTORSOC_B : MODEL_PLAYERTORSOC_G;
            p.sprite_models[PLAYER_SPRITE_LEG_LEFT] = p.sprite_models[PLAYER_SPRITE_LEG_RIGHT] =
                team == 0 ? MODEL_PLAYERLEGC_B : MODEL_PLAYERLEGC_G;
        }
        if (k % 4 == 2)
            p.next_use_time = SCENE_TIME + 0.05; // a shot just fired: the arms kick
        if (slot == 8)
            p.alive = 0;
    }
}

void set_scaled_axes(Sprite* s, float scale)
{
    set_vector(s->axis_x, scale, 0, 0);
    set_vector(s->axis_y, 0, scale, 0);
    set_vector(s->axis_z, 0, 0, scale);
}

void place_world_objects()
{
    match_state.mode = MODE_CTF;
    match_state.capture_limit = 3;
    match_state.team_score[0] = 1;
    match_state.team_score[1] = 2;
    match_state.mode_object_count = 4;
    select_mode_handlers(MODE_CTF);
    const int32_t models[4] = {MODEL_INTEL_B, MODEL_INTEL_G, MODEL_CP_B, MODEL_CP_G};
    // Distance and angle for point_ahead, one pair for each model. The second intel is carried, so
    // its own spot is simply the local player's.
    const float spots[4][2] = {{14, -0.3f}, {0, 0}, {22, 0.25f}, {40, -0.1f}};
    for (int j = 0; j < 4; j++) {
        Sprite& s = world_objects[j];
        s = {};
        float at[2];
        point_ahead(spots[j][0], spots[j][1], at);
        set_vector(s.position, at[0], at[1], ground_z(at[0], at[1]));
        set_scaled_axes(&s, j < 2 ? 0.2f : 0.3f);
        s.model = model_table[models[j]];
        s.kind = OBJECT_PLACED;
        mode_objects[j] = {};
        mode_objects[j].owner = -1;
    }
    // Team 1's intel is on the back of player 2 (team 0).
    world_objects[1].kind = OBJECT_CARRIED;
    mode_objects[1].owner = 2;
    object_count = 4;
    // object_count is the loop's counter as well, so it ends at WORLD_OBJECT_SLOTS with every slot
    // filled. Slot 4 becomes a tracer, 5 debris, 6 a grenade, and so on in turn.
    while (object_count < WORLD_OBJECT_SLOTS) {
        const int i = object_count;
        Sprite& s = world_objects[i];
        s = {};
        float at[2];
        point_ahead(6.0f + (float)((i * 13) % 50), -0.55f + 1.1f * (float)((i * 29) % 97) / 96.0f, at);
        set_vector(s.position, at[0], at[1], ground_z(at[0], at[1]) - 1.0f - (float)(i % 4));
        switch (i % 3) {
        case 0: // a grenade in flight
            set_scaled_axes(&s, 0.05f);
            s.model = model_table[MODEL_GRENADE];
            // A grenade's kind is a number from 0 to MAX_PLAYERS - 1, not one of the OBJECT_
            // constants.
            s.kind = i % MAX_PLAYERS;
            s.velocity[2] = -0.1f;
            break;
        case 1: { // a tracer along a shot towards the local player's side
            const float d[3] = {std::cos((float)i), std::sin((float)i), 0.05f};
            // The y axis lies along the flight. The x axis is the same direction turned a quarter
            // in the horizontal plane, so the two are perpendicular.
            set_vector(s.axis_y, 0.05f * d[0], 0.05f * d[1], 0.05f * d[2]);
            set_vector(s.axis_x, -0.05f * d[1], 0.05f * d[0], 0);
            set_vector(s.axis_z, 0, 0, 0.05f);
            memcpy(s.velocity, d, sizeof d);
            s.model = model_table[MODEL_TRACER];
            s.kind = OBJECT_TRACER;
            s.time = 20.0;
            break;
        }
        default: // a falling piece of the map, which owns its model as a detached piece does
            set_scaled_axes(&s, 0.08f);
            // The copy keeps the debris from owning the model that model_table and other sprites
            // share. If that model is not loaded, the debris has none.
            s.model = model_table[MODEL_BLOCK_3] ? new Kv6Model(*model_table[MODEL_BLOCK_3]) : nullptr;
            s.kind = OBJECT_DEBRIS;
            s.time = SCENE_TIME + 4;
            break;
        }
        object_count++;
    }
}

void age_particles()
{
    // Lifetimes are spread from 0.05 to 0.5 seconds after the present: slot 0 gets 0.05, slot 1
    // gets 0.05 + 0.45 * 7 / 15 = 0.26. Calling this after each advance keeps all of them in the
    // future, whatever the step.
    for (int k = 0; k < PARTICLE_SLOTS; k++)
        particles[k].expiry = game_time + 0.05 + 0.45 * (double)((k * 7) % 16) / 15.0;
}

void place_particles()
{
    const uint32_t colors[4] = {0x7F606060, 0xFF7F0000, 0x7F404040, 0x7F663300};
    for (int k = 0; k < PARTICLE_SLOTS; k++) {
        Particle& p = particles[k];
        float at[2];
        point_ahead(5.0f + (float)((k * 11) % 30), -0.4f + 0.8f * (float)((k * 17) % 31) / 30.0f, at);
        set_vector(p.position, at[0], at[1], ground_z(at[0], at[1]) - 0.5f - 0.1f * (float)(k % 9));
        p.color = colors[k % 4];
    }
    particle_first = 0;
    particle_count = PARTICLE_SLOTS;
    age_particles();
}

} // namespace

void load_scene_assets()
{
    load_language(0);
    load_fonts();
    load_images();
    build_palette();
    load_controls();
}

void free_scene_assets()
{
    // Objects go before the models, since their sprites hold pointers taken from model_table.
    clear_world_objects();
    free_models();
    free_fonts();
    free_images();
    free_language();
    free_zbuffer();
}

void build_game_scene(uint32_t seed, int32_t width, int32_t height)
{
    // Set before anything is placed, because the particles' expiry is counted from game_time.
    game_time = SCENE_TIME;
    frame_time = 1.0 / 60.0;
    client_config.screen_width = width;
    client_config.screen_height = height;
    init_voxel_engine();
    set_render_shifts(64, 0, 32, 32, 16, 48);
    // The map has to be there before the placing below, which reads the ground's height from its
    // columns.
    load_generated_map(seed);
    fog_color[0] = 0xE0, fog_color[1] = 0xC8, fog_color[2] = 0xA8;
    clear_client_state();
    // Clearing the globals keeps players and scores of an earlier scene out of this one.
    memset(players, 0, sizeof players);
    memset(&match_state, 0, sizeof match_state);
    clear_message_logs();
    for (int team = 0; team < 2; team++)
        set_team_info(team == 0 ? "Blue" : "Green", team, SCENE_TEAM_COLORS[team]);
    // Loaded before the objects are placed, as those copy their model pointers from model_table.
    load_models();
    // The local player comes first: point_ahead measures from his eye and local_yaw for all that
    // follows.
    place_local_player();
    place_other_players();
    place_world_objects();
    place_particles();
    build_map_image();
    client_state.not_joined = 0;
    client_state.palette_index = 19;
    client_state.block_color = block_palette.colors[19];
    // The player's own color must follow the client's, replacing the default given when his slot
    // was set up.
    players[0].block_color = client_state.block_color;
    client_state.game_time_ms = (int32_t)(game_time * 1000.0);
}

void advance_game_scene(double seconds)
{
    game_time += seconds;
    frame_time = seconds;
    client_state.game_time_ms = (int32_t)(game_time * 1000.0);
    age_particles();
}

void turn_scene_view(float yaw)
{
    // The yaw is relative to the scene's own view, so 0 brings that view back.
    aim_player(&players[0], local_yaw + yaw, SCENE_PITCH);
}

void select_scene_block_tool()
{
    Player& local = players[0];
    client_state.selected_tool = local.tool = TOOL_BLOCK;
    local.block_color = client_state.block_color;
    local.sprite_models[PLAYER_SPRITE_TOOL] = MODEL_BLOCK_3;
    RayHit hit;
    // Adding to z tilts the ray further down than the view, so it meets the ground nearer to the
    // player.
    const float down_ahead[3] = {local.forward[0], local.forward[1], local.forward[2] + 0.35f};
    // hit is read only after the cast succeeds. A miss, or a front cell with a negative x, leaves
    // the build target as it was.
    if (cast_ray_front_cell(down_ahead, local.eye, &hit) && hit.front[0] >= 0)
        memcpy(client_state.build_target.front, hit.front, sizeof hit.front);
}
