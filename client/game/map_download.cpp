/*
 * Collects the compressed map and the first players from the connection, then inflates the map and
 * moves the client on to the team choice. poll_loading_messages takes the events and passes
 * packets to take_loading_packet, whose LoadingStep tells the loop to go on, start over, finish or
 * give up. The download's buffer, size and fill level live in client_state.map_download, while
 * state_record and restart_size carry a handler's result back to the loop. StateData has to be
 * applied before complete_map_load, which needs the local slot it names.
 */
#include <cstdlib>
#include <cstring>

#include <zlib.h>

#include "client/game/client_config.h"
#include "client/game/client_events.h"
#include "client/game/fatal_exit.h"
#include "client/game/client_startup.h"
#include "client/game/client_state.h"
#include "client/game/frame_loop.h"
#include "client/game/game_modes.h"
#include "client/game/loading_screen.h"
#include "client/game/voxel_models.h"
#include "client/presentation/map_image.h"
#include "engine/map/map_stream.h"
#include "engine/platform/keyboard.h"
#include "engine/platform/message_box.h"
#include "engine/platform/sound.h"
#include "engine/render/render_target.h"
#include "shared/clock.h"
#include "shared/language.h"
#include "shared/map_setup.h"
#include "shared/message_readers.h"
#include "shared/player.h"

namespace {

constexpr int KEY_ESCAPE = 1;
// The capacity of the inflated map; a stream that needs more is treated as damaged.
constexpr uint32_t INFLATED_MAP_SIZE = 16u * 1024 * 1024;

// What a received packet means for the loop.
enum LoadingStep {
    STEP_GO_ON,
    STEP_RESTART,       // a new MapStart during a download: start over with its size
    STEP_STATE_READ,    // a StateData was read into state_record
    STEP_FATAL_DAMAGED, // language text 88
};

// Filled by the StateData case and read by the loop after the packet is gone. It is meaningful
// only together with STEP_STATE_READ.
StateData state_record;
uint32_t restart_size = 0;

// Starts from an empty buffer, whatever was there before; freeing a null buffer is harmless. The
// allocation has the full limit, not the announced size, which is why take_map_chunk checks
// against both.
void start_download(uint32_t size)
{
    MapDownload& d = client_state.map_download;
    free(d.buffer);
    d.buffer = static_cast<uint8_t*>(malloc(MAP_DOWNLOAD_BUFFER_SIZE));
    if (!d.buffer)
        fatal_exit(get_language_string(TEXT_MAP_DAMAGED));
    d.size = size;
    d.received = 0;
    client_state.load_progress = 0;
}

LoadingStep take_map_start(const ENetPacket* packet)
{
    uint32_t size = 0;
    if (!read_announced_map_size(packet, &size))
        return STEP_GO_ON;
    client_state.load_progress = 0;
    if (!is_map_size_allowed(size))
        return STEP_FATAL_DAMAGED;
    // A nonzero size means a download was already begun. The restart is left to the loop, which
    // resets the session before it allocates again.
    if (client_state.map_download.size != 0) {
        restart_size = size;
        return STEP_RESTART;
    }
    start_download(size);
    return STEP_GO_ON;
}

LoadingStep take_map_chunk(const ENetPacket* packet)
{
    MapDownload& d = client_state.map_download;
    if (packet->dataLength > (size_t)get_message_bound(MESSAGE_TO_CLIENT, MSG_MAP_CHUNK))
        return STEP_GO_ON;
    // A chunk before any MapStart has nowhere to go.
    if (!d.buffer)
        return STEP_GO_ON;
    // The first byte is the message id; the rest is stream data.
    uint32_t length = (uint32_t)packet->dataLength - 1;
    // Compares with the space left instead of adding, so a large length cannot overflow a sum.
    // received never passes size, so the subtraction cannot wrap. With size 1000 and 900 received,
    // 100 more bytes fit and 101 are refused.
    if (length > d.size - d.received || length > MAP_DOWNLOAD_BUFFER_SIZE - d.received)
        return STEP_FATAL_DAMAGED;
    memcpy(d.buffer + d.received, packet->data + 1, length);
    d.received += length;
    // A fraction from 0 to 1: 250 of 1000 bytes gives 0.25. The size is nonzero because
    // is_map_size_allowed refused 0 before the download started.
    client_state.load_progress = (float)d.received / (float)d.size;
    return STEP_GO_ON;
}

void take_existing_player(const ENetPacket* packet)
{
    ExistingPlayer m;
    if (read_existing_player(packet, &m) != READ_OK)
        return;
    uint32_t color = (uint32_t)m.red << 16 | (uint32_t)m.green << 8 | m.blue;
    init_player_slot(&players[m.player], m.tool, m.weapon, m.player, m.team, (int32_t)m.score, color, m.name);
}

void take_create_player(const ENetPacket* packet)
{
    CreatePlayer m;
    if (read_create_player(packet, &m) != READ_OK)
        return;
    Player& p = players[m.player];
    // A free slot is set up from scratch with score 0 and the default block colour. A connected
    // player keeps name, score and colour, and takes over just the team and weapon.
    if (!p.connected) {
        init_player_slot(&p, TOOL_WEAPON, m.weapon, m.player, m.team, 0, DEFAULT_BLOCK_COLOR, m.name);
    } else {
        if (p.team != m.team)
            set_player_team(&p, m.team);
        p.weapon = m.weapon;
    }
    spawn_player(m.player, m.x, m.y);
}

// Clears the connected mark and leaves the other fields; a later CreatePlayer for the slot then
// sets it up anew.
void take_player_left(const ENetPacket* packet)
{
    PlayerLeft m;
    if (read_player_left(packet, &m) == READ_OK)
        players[m.player].connected = 0;
}

// Player messages and unknown ids let the loop go on. A StateData that fails its checks is ignored
// too, so the loading keeps waiting for a valid one.
LoadingStep take_loading_packet(const ENetPacket* packet)
{
    switch (get_packet_id(packet)) {
    case MSG_MAP_START: return take_map_start(packet);
    case MSG_MAP_CHUNK: return take_map_chunk(packet);
    case MSG_EXISTING_PLAYER: take_existing_player(packet); break;
    case MSG_CREATE_PLAYER: take_create_player(packet); break;
    case MSG_STATE_DATA:
        // A mode part that names no player or team is refused whole.
        if (read_state_data(packet, &state_record) == READ_OK && is_mode_state_valid(&state_record))
            return STEP_STATE_READ;
        break;
    case MSG_PLAYER_LEFT: take_player_left(packet); break;
    default: break;
    }
    return STEP_GO_ON;
}

uint32_t get_team_color(const uint8_t bgr[3])
{
    // The bytes arrive blue first and become an opaque 0xAARRGGBB value: {255, 0, 0} gives
    // 0xFF0000FF, blue.
    return 0xFF000000u | (uint32_t)bgr[2] << 16 | (uint32_t)bgr[1] << 8 | bgr[0];
}

void apply_state_data(const StateData& m)
{
    // A slot that is already known is kept; the one in the message counts only while there is
    // none.
    if (client_state.local_player < 0) {
        // The receiver names the local slot; none that fits the table means
        // there is no local player.
        if (m.player >= MAX_PLAYERS)
            fatal_exit(get_language_string(TEXT_NO_PLAYER_SLOT));
        client_state.local_player = m.player;
    }
    match_state.mode = m.mode;
    // The handlers must be chosen before read_state is called through them on the next line.
    select_mode_handlers(m.mode);
    mode_handlers.read_state(&m);
    fog_color[0] = m.fog_color[0];
    fog_color[1] = m.fog_color[1];
    fog_color[2] = m.fog_color[2];
    set_team_info(m.team_name[0], 0, get_team_color(m.team_color[0]));
    set_team_info(m.team_name[1], 1, get_team_color(m.team_color[1]));
    load_models();
    attach_mode_models();
    // These players were entered while packets came in, before load_models above ran, so their
    // held tool model and team are set again now. Spade and block get fixed models here; other
    // tools go through set_held_tool_model.
    for (Player& p : players) {
        if (!p.connected || p.team == TEAM_NONE)
            continue;
        if (p.tool == TOOL_SPADE || p.tool == TOOL_BLOCK)
            p.sprite_models[PLAYER_SPRITE_TOOL] = p.tool == TOOL_SPADE ? MODEL_SPADE_3 : MODEL_BLOCK_3;
        else
            set_held_tool_model(&p, p.tool);
        set_player_team(&p, p.team);
    }
}

void complete_map_load()
{
    MapDownload& d = client_state.map_download;
    if (client_state.local_player < 0)
        fatal_exit(get_language_string(TEXT_NO_PLAYER_SLOT));
    uint8_t* map = static_cast<uint8_t*>(malloc(INFLATED_MAP_SIZE));
    // On entry the room in map, on return the inflated length, which load_map_stream needs. A
    // stream larger than the room makes uncompress fail.
    uLongf map_size = INFLATED_MAP_SIZE;
    // A failed allocation or a missing download buffer is turned into a zlib error, so it ends in
    // the same fatal text as a broken stream.
    int inflated = map && d.buffer ? uncompress(map, &map_size, d.buffer, d.received) : Z_MEM_ERROR;
    // The stream is checked column by column before it replaces the map.
    if (inflated != Z_OK || load_map_stream(map, map_size) != MAP_OK) {
        free(map);
        fatal_exit(get_language_string(TEXT_MAP_DAMAGED));
    }
    free(map);
    Player& local = players[client_state.local_player];
    snprintf(local.name, sizeof local.name, "%s", client_config.name);
    // The first position is due one second from now, the first orientation a tenth of a second
    // from now.
    client_state.next_position_send = game_time + 1.0;
    client_state.next_orientation_send = game_time + 0.1;
    play_sound("wav/intro.wav", 0);
    start_spectating();
    build_map_image();
    client_state.load_progress = 1;
    if (d.entry_size != 0)
        client_state.map_notice_end = game_time + 1.0;
    screen_state = SCREEN_TEAM_SELECT;
    free_map_download();
}

// A refusal: the reason's language text in a box captioned with text 74.
void show_refusal(uint32_t reason)
{
    char caption[256];
    snprintf(caption, sizeof caption, "%s", get_language_string(TEXT_REFUSAL_CAPTION));
    // A reason above 0xFFFF is looked up as -1, so a huge value is never narrowed to an int that
    // might match some text.
    show_message_box(caption, get_language_string(reason <= 0xFFFF ? (int)reason : -1), 1);
}

} // namespace

int read_announced_map_size(const ENetPacket* packet, uint32_t* size)
{
    MapStart m = {};
    if (!packet || packet->dataLength > sizeof m)
        return 0;
    // A short packet leaves the missing bytes zero. One with just the id reads as size 0, which
    // is_map_size_allowed then refuses.
    memcpy(&m, packet->data, packet->dataLength);
    *size = m.size;
    return 1;
}

int is_map_size_allowed(uint32_t size)
{
    return size != 0 && size <= MAP_DOWNLOAD_BUFFER_SIZE;
}

void free_map_download()
{
    free(client_state.map_download.buffer);
    // The null pointer makes a second call harmless and makes take_map_chunk ignore chunks until
    // the next start_download.
    client_state.map_download.buffer = nullptr;
}

void poll_loading_messages(uint32_t size)
{
    if (size != 0) {
        if (!is_map_size_allowed(size))
            fatal_exit(get_language_string(TEXT_MAP_DAMAGED));
        client_state.map_download.entry_size = size;
        start_download(size);
    }
    ENetEvent event;
    while (take_client_event(&event)) {
        read_keyboard();
        if (key_state[KEY_ESCAPE] & KEY_IS_DOWN) {
            // The exit skips the destroy further down, so a received packet is released here
            // first.
            if (event.type == ENET_EVENT_TYPE_RECEIVE)
                enet_packet_destroy(event.packet);
            fatal_exit(get_language_string(TEXT_LOADING_ABORTED));
        }
        // A disconnect that carries a reason shows it and lets the loop run on. One without a
        // reason falls through to the connection-lost exit below, as does any other event that is
        // not a packet.
        if (event.type == ENET_EVENT_TYPE_DISCONNECT && event.data != 0) {
            show_refusal(event.data);
            continue;
        }
        if (event.type != ENET_EVENT_TYPE_RECEIVE)
            fatal_exit(get_language_string(TEXT_CONNECTION_LOST_LOADING));
        LoadingStep step = take_loading_packet(event.packet);
        // The packet is released before the step is acted on, so the cases below may use just what
        // the handlers stored.
        enet_packet_destroy(event.packet);
        switch (step) {
        case STEP_GO_ON: break;
        // There is no break: the case relies on fatal_exit not returning, or control would run on
        // into the restart.
        case STEP_FATAL_DAMAGED: fatal_exit(get_language_string(TEXT_MAP_DAMAGED));
        case STEP_RESTART:
            free_map_download();
            // The reset comes before entry_size and the new download are set, so it cannot undo
            // them.
            reset_session();
            client_state.map_download.entry_size = restart_size;
            start_download(restart_size);
            break;
        case STEP_STATE_READ:
            apply_state_data(state_record);
            complete_map_load();
            // Leaves further events in the queue, since after the switch to the team screen they
            // no longer belong to the loading.
            return;
        }
    }
}
