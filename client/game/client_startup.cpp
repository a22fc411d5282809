/*
 * Builds up, resets and tears down what the client needs besides its devices. init_client goes
 * through settings, language, engine, clock, ENet and the connection in that order, then allocates
 * the scratch memory and lets reset_session derive work_buffer from it. A failed step returns or
 * ends in fatal_exit without undoing the earlier ones; that is left to deinit_client, which can
 * follow a partial start. reset_session and start_spectating set the shared client_state and
 * players for a map.
 */
#include "client/game/client_startup.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "client/game/block_palette.h"
#include "client/game/client_config.h"
#include "client/game/client_events.h"
#include "client/game/fatal_exit.h"
#include "client/game/client_state.h"
#include "client/game/game_modes.h"
#include "client/game/heartbeat.h"
#include "client/game/hud_images.h"
#include "client/game/loading_screen.h"
#include "client/game/particles.h"
#include "client/game/voxel_models.h"
#include "client/presentation/fonts.h"
#include "client/presentation/message_log.h"
#include "engine/map/map_query.h"
#include "engine/render/render_target.h"
#include "shared/clock.h"
#include "shared/language.h"
#include "shared/player.h"

uint8_t* work_memory = nullptr;
uint8_t* work_buffer = nullptr;

namespace {

bool enet_started = false;

constexpr size_t ADDRESS_SKIPPED = 6;
constexpr size_t ADDRESS_MAX_CHARS = 11;

// Rounds up to a multiple of 8: 0x1003 becomes 0x1008, and 0x1000 stays.
uint8_t* align_to_8(uint8_t* p)
{
    return reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(p) + 7) & ~uintptr_t(7));
}

void close_connection()
{
    // A reference, so that setting it to null clears client_state.server_peer itself. The peer
    // lives in the host's memory and has to be dealt with before the host is destroyed.
    ENetPeer*& peer = client_state.server_peer;
    if (peer) {
        // A peer that never connected has nobody to confirm a disconnect.
        if (peer->state == ENET_PEER_STATE_CONNECTED)
            net_disconnect(client_state.client_host, peer);
        else
            enet_peer_reset(peer);
        peer = nullptr;
    }
    if (client_state.client_host)
        enet_host_destroy(client_state.client_host);
    client_state.client_host = nullptr;
}

} // namespace

int is_missing_address(const char* argument)
{
    return !argument || strcmp(argument, "client.exe") == 0;
}

// For xxxxxx16777343/ the first six characters are skipped, the slash is cut and 16777343 is
// returned. An argument of six characters or fewer gives 0, which net_connect refuses.
uint32_t parse_server_address(const char* argument)
{
    char text[ADDRESS_MAX_CHARS + 1] = "";
    if (argument && strlen(argument) > ADDRESS_SKIPPED) {
        strncpy(text, argument + ADDRESS_SKIPPED, ADDRESS_MAX_CHARS);
        text[ADDRESS_MAX_CHARS] = 0;
    }
    size_t n = strlen(text);
    if (n > 0 && text[n - 1] == '"')
        text[--n] = 0;
    if (n > 0 && text[n - 1] == '/')
        text[--n] = 0;
    uint64_t value = 0;
    for (const char* p = text; isdigit((unsigned char)*p); p++) {
        value = value * 10 + (uint64_t)(*p - '0');
        // Clamped at each digit, so the 64-bit value is at most 42949672959 before the clamp and
        // cannot overflow.
        if (value > UINT32_MAX)
            value = UINT32_MAX;
    }
    return (uint32_t)value;
}

// On failure the host and peer may stay in client_state; close_connection, reached through
// deinit_client, releases them.
int net_connect(uint32_t address, uint16_t port)
{
    // 0.0.0.0 would reach this machine; it names no server.
    if (address == 0)
        return 1;
    client_state.client_host = create_net_host(nullptr, 1);
    if (!client_state.client_host)
        return 1;
    ENetAddress server;
    server.host = address;
    server.port = port;
    client_state.server_peer = enet_host_connect(client_state.client_host, &server, NET_CHANNEL_COUNT, CLIENT_CONNECT_DATA);
    if (!client_state.server_peer)
        return 1;
    ENetEvent event;
    // Only the first event is looked at; anything but a connect counts as a failure.
    if (enet_host_service(client_state.client_host, &event, NET_CONNECT_WAIT_MS) <= 0)
        return 1;
    if (event.type == ENET_EVENT_TYPE_CONNECT)
        return 0;
    if (event.type == ENET_EVENT_TYPE_RECEIVE)
        enet_packet_destroy(event.packet);
    return 1;
}

int init_client(const char* argument)
{
    // Every file the client opens is found beside it.
    if (chdir(program_folder) != 0)
        return -1;
    load_client_config();
    load_language(client_config.language);
    if (init_voxel_engine() < 0)
        return -1;
    reset_clock();
    set_render_shifts(64, 0, 32, 32, 16, 48);
    client_state.next_heartbeat = 0;
    for (Player& p : players)
        p.connected = 0;
    if (enet_initialize() != 0)
        return -1;
    enet_started = true;
    init_heartbeat();
    if (is_missing_address(argument))
        fatal_exit(get_language_string(TEXT_NO_SERVER_ADDRESS));
    if (net_connect(parse_server_address(argument)) != 0)
        fatal_exit(get_language_string(TEXT_CONNECTION_FAILED));
    // This is 13.5 bytes a pixel: 800 x 600 gives 6480000. The allocation rounds that up to a
    // multiple of 8 and adds 8 more, room for align_to_8 to move the start by up to 7 bytes.
    size_t work_size = ((size_t)client_config.screen_height * client_config.screen_width * 27) >> 1;
    work_memory = static_cast<uint8_t*>(malloc(((work_size + 7) & ~size_t(7)) + 8));
    if (!work_memory)
        return -1;
    reset_session();
    build_palette();
    load_images();
    return 0;
}

void deinit_client()
{
    free(work_memory);
    work_memory = work_buffer = nullptr;
    free_images();
    free_models();
    free_client_config();
    free_fonts();
    free_map_download();
    // Queued packets and the connection go before enet_deinitialize, as both belong to ENet.
    clear_client_events();
    close_connection();
    if (enet_started)
        enet_deinitialize();
    enet_started = false;
    end_heartbeat();
    free_zbuffer();
    free_language();
}

void reset_session()
{
    work_buffer = work_memory ? align_to_8(work_memory) : nullptr;
    client_state.chat_mode = 0;
    render_step = 1;
    sprite_tint = 0x7F7F7F;
    client_state.mouse = {0, 0, 0, 0};
    client_state.prev_mouse_buttons = 0;
    client_state.next_damage_tick = 0;
    match_state.win_banner_end = 0;
    client_state.relight_counter = 0;
    particle_first = 0;
    particle_count = 0;
    clear_message_logs();
    for (Player& p : players) {
        p.team = TEAM_NONE;
        p.score = 0;
    }
}

void start_spectating()
{
    client_state.not_joined = 1;
    client_state.team_menu_open = 1;
    client_state.quit_prompt_open = 0;
    client_state.weapon_menu_open = 0;
    // Without a valid player index the menu still opens, but no camera is placed.
    if (client_state.local_player < 0 || client_state.local_player >= MAX_PLAYERS)
        return;
    Player& p = players[client_state.local_player];
    p.eye[0] = 256;
    p.eye[1] = 256;
    // z grows downwards, so subtracting 16 lifts the eye above the ground: a column top at 40
    // gives 24.
    p.eye[2] = (float)get_column_top_z(256, 256) - 16;
    p.strafe[0] = 1, p.strafe[1] = 0, p.strafe[2] = 0;
    p.height[0] = 0, p.height[1] = 0, p.height[2] = 1;
    p.forward[0] = 0, p.forward[1] = -1, p.forward[2] = 0;
    p.team = TEAM_NONE;
    p.alive = 0;
}
