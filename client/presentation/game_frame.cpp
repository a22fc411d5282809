/*
 * Builds a frame in two stages. The world, players, objects and build outline are drawn into the
 * locked frame buffer with the camera at the local eye; then the buffer is unlocked and the camera
 * replaced by a fixed one for the HUD, whose view model is placed relative to the eye. Menus and
 * text follow, later calls covering earlier ones. Drawing the HUD also has an effect on play:
 * hand_over_tool copies the selection from client_state into the player's record and sends it.
 */
#include "client/presentation/game_frame.h"

#include <cmath>
#include <cstdio>

#include "client/game/client_config.h"
#include "client/game/client_state.h"
#include "client/game/game_modes.h"
#include "client/game/key_bindings.h"
#include "client/game/world_objects.h"
#include "client/presentation/drawn_state.h"
#include "client/presentation/hud_counters.h"
#include "client/presentation/map_image.h"
#include "client/presentation/menu_screens.h"
#include "client/presentation/message_log.h"
#include "client/presentation/overlay_texts.h"
#include "client/presentation/players_and_objects.h"
#include "client/presentation/view_model.h"
#include "engine/platform/frame_buffer.h"
#include "engine/platform/keyboard.h"
#include "engine/platform/sound.h"
#include "engine/render/draw_3d.h"
#include "engine/render/render_target.h"
#include "engine/render/render_view.h"
#include "engine/render/text_6x8.h"
#include "shared/block_damage.h"
#include "shared/clock.h"
#include "shared/language.h"
#include "shared/language_text_names.h"
#include "shared/messages.h"
#include "shared/net_send.h"
#include "shared/player.h"
#include "shared/scoreboard.h"

namespace {

constexpr uint32_t PING_RED = 0xFF0000;
constexpr uint32_t OPAQUE = 0xFF000000;
constexpr float CAPTURE_BAR_RANGE = 16.0f;

// Camera at the origin looking along +z, so positions drawn after this are relative to the eye.
// The focal length stays w / 2 even when scoped, so the zoom of the world does not enlarge them.
void set_view_space_camera(int w, int h)
{
    const float origin[3] = {0, 0, 0}, right[3] = {1, 0, 0}, down[3] = {0, 1, 0}, forward[3] = {0, 0, 1};
    set_camera(origin, right, down, forward, (float)(w >> 1), (float)(h >> 1), (float)(w >> 1));
}

// The capture bar of the first territory near the local eye that is being
// taken (progress strictly between 0 and 1), in territory control only.
void draw_capture_bar(const Player& local)
{
    const int32_t count = get_mode_object_count();
    // Progress is brought up to date first, because the loop below tests and draws it.
    update_capture_progress(mode_objects, (uint32_t)count);
    for (int32_t i = 0; i < count; i++) {
        const ModeObject& territory = mode_objects[i];
        const float* at = world_objects[i].position;
        // Only x and y are compared, each by itself, so the zone is a 32 x 32 square around the
        // territory at any height.
        if (!(std::fabs(local.eye[0] - at[0]) < CAPTURE_BAR_RANGE &&
              std::fabs(local.eye[1] - at[1]) < CAPTURE_BAR_RANGE && territory.progress > 0.0f &&
              territory.progress < 1.0f))
            continue;
        // Colours come from the teams' table: a bar needs a capturing team,
        // and an owner that is a team or neutral.
        const int32_t taker = territory.capturing_team, owner = territory.owner;
        if ((taker != TEAM_0 && taker != TEAM_1) || (owner != TEAM_0 && owner != TEAM_1 && owner != TEAM_NEUTRAL))
            return;
        const uint32_t background = owner == TEAM_NEUTRAL ? OPAQUE : teams[owner].color | OPAQUE;
        draw_progress_bar(territory.progress, teams[taker].color | OPAQUE, background);
        return;
    }
}

// Once the switch delay is over the record follows the selection, and the
// server hears of it: the tool first, a colour in a later frame.
void hand_over_tool()
{
    const int32_t slot = client_state.local_player;
    if (slot < 0 || slot >= MAX_PLAYERS)
        return;
    Player& local = players[slot];
    // Seconds left of the switch. They serve directly as the view sprite's x and y offset, so with
    // 0.25 s left it stands 0.25 off on both axes and slides into place. The return keeps the
    // record unchanged meanwhile, so of several selections made during the delay only the last is
    // sent.
    const double s = client_state.tool_switch_end - game_time;
    if (s > 0.0) {
        draw_tool_strip();
        view_sprite.position[0] = view_sprite.position[1] = (float)s;
        return;
    }
    view_sprite.position[0] = view_sprite.position[1] = 0.0f;
    if (local.tool != client_state.selected_tool) {
        // The record is updated before sending, so the next frame finds it equal to the selection
        // and does not send again.
        local.tool = client_state.selected_tool;
        local.reload_end_time = 0.0;
        const SetTool message = {MSG_SET_TOOL, (uint8_t)slot, (uint8_t)local.tool};
        send_message(client_state.server_peer, MESSAGE_TO_SERVER, &message, sizeof message);
    } else if (local.block_color != client_state.block_color) {
        local.block_color = client_state.block_color;
        const uint32_t c = local.block_color;
        // The colour goes out lowest byte first: 0x112233 is sent as 0x33, 0x22, 0x11.
        const BlockColor message = {MSG_BLOCK_COLOR, (uint8_t)slot, (uint8_t)c, (uint8_t)(c >> 8),
                                    (uint8_t)(c >> 16)};
        send_message(client_state.server_peer, MESSAGE_TO_SERVER, &message, sizeof message);
    }
}

void draw_hud(const Player& local)
{
    draw_scope_and_crosshair();
    if (mode_handlers.draw_hud)
        mode_handlers.draw_hud();
    // Must come before draw_view_model, since it sets the view sprite's position for this frame.
    hand_over_tool();
    draw_view_model();
    draw_ammo_hud();
    draw_health_hud();
    if (client_state.big_map_open)
        draw_big_map();
    else
        draw_minimap();
    draw_damage_indicator();
    if (match_state.mode == MODE_TC)
        draw_capture_bar(local);
    if (local.clip == 0 && game_time >= client_state.tool_switch_end && game_time < client_state.empty_clip_hint_end)
        draw_center_text(get_language_string(TEXT_EMPTY_CLIP), frame_surface);
}

// The scoreboard key, unless it is bound to no key the keyboard has.
bool is_score_key_down()
{
    // The range test comes before the lookup, so an unbound key never indexes key_state.
    const int32_t key = key_bindings.keys[ACTION_VIEW_SCORE];
    return key >= 0 && key <= 255 && key_state[key] != 0;
}

void draw_scoreboard_and_ping()
{
    draw_scoreboard(nullptr);
    const uint32_t ping = client_state.server_peer ? client_state.server_peer->roundTripTime : 0;
    char text[32];
    snprintf(text, sizeof text, "PING: %ums", ping);
    // 30 is half of ten characters 6 pixels wide, which centres a two-digit ping such as "PING:
    // 50ms".
    draw_text_6x8((client_config.screen_width >> 1) - 30, 48, PING_RED, text);
}

} // namespace

void render_game()
{
    uint32_t* pixels = nullptr;
    int pitch = 0;
    if (!lock_frame_buffer(&pixels, &pitch))
        return;
    const int w = client_config.screen_width, h = client_config.screen_height;
    const int32_t slot = client_state.local_player;
    // The slot is tested before it indexes players. From here on the buffer is locked, so this
    // exit has to unlock it too.
    if (slot < 0 || slot >= MAX_PLAYERS || voxsetframebuffer(pixels, pitch, w, h) != 0) {
        unlock_frame_buffer();
        return;
    }
    Player& local = players[slot];
    // The scope doubles the focal length, which doubles the magnification: 800 instead of 400 on a
    // screen 800 wide.
    const float focal = (float)(client_state.scoped ? w : w >> 1);
    set_camera(local.eye, local.strafe, local.height, local.forward, (float)(w >> 1), (float)(h >> 1), focal);
    set_sound_listener(local.eye, local.height, local.forward);
    render_view();
    client_state.relight_counter++;
    // The argument runs from -16 to 15 and repeats after 32 frames, which spreads the relighting
    // over them.
    relight_row((client_state.relight_counter & 31) - 16);
    draw_other_players();
    draw_objects();
    const BuildTarget& target = client_state.build_target;
    // A negative front[0] means there is no cell to build in.
    if (client_state.selected_tool == TOOL_BLOCK && target.front[0] >= 0)
        draw_cell_box(local.block_color, target.front[0], target.front[1], target.front[2]);
    unlock_frame_buffer();

    // Replaces the eye camera, so the world has to be finished by now.
    set_view_space_camera(w, h);
    if (!client_state.not_joined) {
        if (!local.alive)
            draw_respawn_countdown(local.respawn_time);
        else
            draw_hud(local);
    }
    if (client_state.team_menu_open)
        draw_team_select();
    else if (client_state.weapon_menu_open)
        draw_weapon_select();
    // A non-zero chat_mode keeps the scoreboard hidden even while its key is down.
    if (is_score_key_down() && client_state.chat_mode == 0)
        draw_scoreboard_and_ping();
    draw_chat_log();
    draw_kill_feed();
    if (game_time < (double)(float)match_state.win_banner_end)
        draw_banner_text();
    if (client_state.quit_prompt_open)
        draw_quit_prompt();
}
