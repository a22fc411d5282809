/*
 * Runs the client's game code without a window, driven by a test through a ScriptedClient.
 * Starting resets the client's global state, connects and polls the loading code until the map is
 * in. Each frame then applies the server's messages, simulates, does what drawing would hand back,
 * and only then feeds keys, mouse and typed characters to the input step, so input shows in the
 * simulation of the next frame. Since the game state is global, one scripted client can run at a
 * time, and stopping it must leave no pointers behind.
 */
#include "tests/e2e/local_player/scripted_client.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "client/game/block_palette.h"
#include "client/game/client_config.h"
#include "client/game/client_events.h"
#include "client/game/client_startup.h"
#include "client/game/client_state.h"
#include "client/game/frame_loop.h"
#include "client/game/game_messages.h"
#include "client/game/key_bindings.h"
#include "client/game/key_ring.h"
#include "client/game/keyboard_input.h"
#include "client/game/loading_screen.h"
#include "client/game/local_death.h"
#include "client/game/local_messages.h"
#include "client/game/player_simulation.h"
#include "client/game/world_objects.h"
#include "engine/platform/keyboard.h"
#include "shared/clock.h"
#include "shared/language.h"
#include "shared/message_readers.h"
#include "shared/net_host.h"
#include "shared/player_movement.h"
#include "tests/support/client_folder.h"

namespace {

// The bytes 7F 00 00 01 in network order, read as a little-endian number.
constexpr uint32_t LOOPBACK = 0x0100007F; // 127.0.0.1 as ENet holds it
constexpr int LOAD_WAIT_MS = 60000;
constexpr float VIEW_RANGE = 128.0f;

int local_slot()
{
    return client_state.local_player;
}

// Drains the queue of client events. Each packet is copied into received before the game code
// handles it, because the loop owns the packet and destroys it afterwards.
void pump_messages(ScriptedClient* client)
{
    ENetEvent event;
    while (take_client_event(&event)) {
        if (event.type != ENET_EVENT_TYPE_RECEIVE)
            continue;
        client->received.emplace_back(event.packet->data, event.packet->data + event.packet->dataLength);
        if (get_packet_id(event.packet) == MSG_POSITION_DATA)
            client->corrections++;
        apply_game_message(event.packet->data, event.packet->dataLength);
        enet_packet_destroy(event.packet);
    }
}

// What the game frame's drawing hands back: the tool and colour once the
// switch is over, and which players are in view, with their body boxes
// where the drawing would have placed them.
void stand_in_for_drawing(ScriptedClient* client)
{
    const int local = local_slot();
    Player& me = players[local];
    // Nothing is handed over while he is dead, not joined or still switching. The colour waits in
    // the else branch, so a frame sends at most one of the two messages, the tool first.
    if (me.alive && !client_state.not_joined && game_time >= client_state.tool_switch_end) {
        if (me.tool != client_state.selected_tool) {
            me.tool = client_state.selected_tool;
            me.reload_end_time = 0.0;
            send_set_tool(me.tool);
        } else if (me.block_color != client_state.block_color) {
            me.block_color = client_state.block_color;
            send_block_color(me.block_color);
        }
    }
    for (int i = 0; i < MAX_PLAYERS; i++) {
        Player& p = players[i];
        if (i == local || !p.connected || p.team < 0)
            continue;
        // A square around the local eye, height ignored: 127 away in both x and y is near, 128 in
        // either is not.
        const int near = std::fabs(p.eye[0] - me.eye[0]) < VIEW_RANGE && std::fabs(p.eye[1] - me.eye[1]) < VIEW_RANGE;
        p.in_range = p.on_screen = p.near_center = near && p.alive;
        place_body_boxes(&p, &client->body_models);
    }
}

void apply_held_keys(ScriptedClient* client)
{
    // The old state is saved before any change, so the input step can tell a fresh press from a
    // held key.
    memcpy(prev_key_state, key_state, sizeof key_state);
    // As key events do: a change of what is held, not the holding itself,
    // so a key the game cleared stays clear until pressed again.
    for (int code = 1; code < 256; code++) {
        if (client->held[code] != client->applied[code]) {
            key_state[code] = client->held[code] ? KEY_IS_DOWN : 0;
            client->applied[code] = client->held[code];
        }
    }
}

} // namespace

// The reference names a slot of the global array, so it keeps showing current values over later
// frames. The local slot must already be set.
Player& get_local_player()
{
    return players[local_slot()];
}

int start_scripted_client(ScriptedClient* client, const char* name)
{
    client->folder = std::make_unique<TempFolder>();
    if (client->folder->path.empty() || link_client_data(client->folder->path) != 0)
        return 1;
    load_language(0);
    clear_client_state();
    // These globals outlive a test, so whatever an earlier client in the same process left must go
    // before connecting.
    memset(players, 0, sizeof players);
    object_count = 0;
    clear_key_ring();
    memset(key_state, 0, sizeof key_state);
    memset(prev_key_state, 0, sizeof prev_key_state);
    load_controls();
    client_config.screen_width = 800;
    client_config.screen_height = 600;
    client_config.mouse_factor = 0.0025f;
    client_config.volume = 10;
    snprintf(client_config.name, sizeof client_config.name, "%s", name);
    reset_clock();
    build_palette();
    if (net_connect(LOOPBACK, GAME_PORT) != 0)
        return 1;
    // Set before the loop, which runs until the loading code moves on to another screen or the
    // time limit passes.
    screen_state = SCREEN_LOADING;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(LOAD_WAIT_MS);
    while (screen_state == SCREEN_LOADING) {
        if (std::chrono::steady_clock::now() > end)
            return 1;
        poll_loading_messages(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    read_clock();
    // The first frame measures its length from here, not from the start of loading.
    client->last_frame = game_time;
    return client_state.team_menu_open ? 0 : 1;
}

void run_scripted_frame(ScriptedClient* client)
{
    for (;;) {
        read_clock();
        frame_time = std::fabs(game_time - client->last_frame);
        if ((float)frame_time >= FRAME_INTERVAL)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    client->last_frame = game_time;
    client_state.game_time_ms = (int32_t)(game_time * 1000.0);
    pump_messages(client);
    if (screen_state == SCREEN_GAME) {
        // After a stall the simulation gets a shortened step, while last_frame already holds the
        // true time, so the lost time is not made up later.
        if (frame_time > MAX_SIMULATED_FRAME_TIME)
            frame_time = MAX_SIMULATED_FRAME_TIME;
        simulate_players();
        update_objects();
        stand_in_for_drawing(client);
    } else if (screen_state == SCREEN_TEAM_SELECT && !client_state.team_menu_open) {
        // Each closed menu moves one screen on per frame, and players are first simulated in the
        // frame after the game screen is set.
        screen_state = SCREEN_WEAPON_SELECT;
    } else if (screen_state == SCREEN_WEAPON_SELECT && !client_state.weapon_menu_open) {
        screen_state = SCREEN_GAME;
    }
    apply_held_keys(client);
    // Saved before the new buttons overwrite them, so that presses and releases can be told from
    // holding.
    client_state.prev_mouse_buttons = client_state.mouse.buttons;
    client_state.mouse = {client->dx, client->dy, 0, client->buttons};
    // Movement counts for one frame; a test that keeps turning must set it again before each.
    client->dx = client->dy = 0;
    if (!client->typed.empty()) {
        record_key_press(0x10, 0);
        record_key_char(client->typed.front());
        client->typed.pop_front();
    }
    handle_input_step();
    // Sends what this frame queued at once, without waiting for the next service of the host.
    enet_host_flush(client_state.client_host);
}

// Also copes with a start that failed halfway: each step checks its pointers, and these are
// cleared so that a second call skips them.
void stop_scripted_client(ScriptedClient* client)
{
    clear_client_events();
    if (client_state.server_peer && client_state.client_host)
        net_disconnect(client_state.client_host, client_state.server_peer);
    if (client_state.client_host)
        enet_host_destroy(client_state.client_host);
    client_state.client_host = nullptr;
    client_state.server_peer = nullptr;
    // The players array outlives the client and its body models, so no sprite may keep a model
    // pointer.
    for (Player& p : players)
        for (Sprite& s : p.sprites)
            s.model = nullptr;
    client->folder.reset();
}

void aim_scripted_client(ScriptedClient* client, const float point[3])
{
    const Player& p = get_local_player();
    float d[3] = {point[0] - p.eye[0], point[1] - p.eye[1], point[2] - p.eye[2]};
    const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // With the point exactly at the eye there is no direction, and the pending movement stays as
    // it was.
    if (!(length > 0.0f))
        return;
    for (float& c : d)
        c /= length;
    // Yaw towards strafe is positive, pitch downward (z grows down).
    const float level = std::sqrt(p.forward[0] * p.forward[0] + p.forward[1] * p.forward[1]);
    // Dividing by the level length of forward undoes its shortening when he looks up or down, so
    // yaw stays right at any pitch.
    const float yaw =
        std::atan2(d[0] * p.strafe[0] + d[1] * p.strafe[1], (d[0] * p.forward[0] + d[1] * p.forward[1]) / level);
    const float pitch = std::asin(d[2]) - std::asin(p.forward[2]);
    // The movement the last input step read turns the view in the coming
    // frame, before this one does.
    const float f = client_config.mouse_factor;
    // With a factor of 0.0025, a level view and d[2] of 0.6, pitch is about 0.6435, or 257 counts;
    // if 50 are still to be applied, dy becomes 207.
    client->dx = (int)std::lround(yaw / f) - client_state.mouse.dx;
    client->dy = (int)std::lround(pitch / f) - client_state.mouse.dy;
}
