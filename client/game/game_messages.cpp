#include "client/game/game_messages.h"

#include "client/game/client_events.h"
#include "client/game/client_startup.h"
#include "client/game/fatal_exit.h"
#include "client/game/frame_loop.h"
#include "client/game/loading_screen.h"
#include "client/game/message_effects.h"
#include "client/game/world_objects.h"
#include "shared/block_damage.h"
#include "shared/language.h"
#include "shared/language_text_names.h"
#include "shared/message_readers.h"

namespace {

using MessageEffect = int (*)(const MessageRecord& record);

// By message id; the ids without an effect in game have none: ExistingPlayer,
// StateData and MapChunk belong to the loading poller, OrientationData,
// ChangeTeam and ChangeWeapon only travel to the server, and MapStart is
// taken before any record is read.
const MessageEffect message_effects[MESSAGE_COUNT] = {
    apply_position_data,     // PositionData
    nullptr,                 // OrientationData
    apply_world_update,      // WorldUpdate
    apply_input_data,        // InputData
    apply_hit,               // Hit
    apply_grenade_throw,     // GrenadeThrow
    apply_set_tool,          // SetTool
    apply_block_color,       // BlockColor
    nullptr,                 // ExistingPlayer
    apply_move_object,       // MoveObject
    apply_create_player,     // CreatePlayer
    apply_block_action,      // BlockAction
    nullptr,                 // StateData
    apply_kill,              // Kill
    apply_chat_message,      // ChatMessage
    nullptr,                 // MapStart
    nullptr,                 // MapChunk
    apply_player_left,       // PlayerLeft
    apply_territory_capture, // TerritoryCapture
    apply_capture_progress,  // CaptureProgress
    apply_intel_capture,     // IntelCapture
    apply_intel_pickup,      // IntelPickup
    apply_intel_drop,        // IntelDrop
    apply_restock,           // Restock
    apply_fog_color,         // FogColor
    apply_weapon_reload,     // WeaponReload
    nullptr,                 // ChangeTeam
    nullptr,                 // ChangeWeapon
    apply_notice,            // Notice
    apply_notice,            // PlayerNotice
    apply_map_change_notice, // MapChangeNotice
};

// Nothing of the old map may act on the new one: debris models are freed
// and the block damage is forgotten without writing its colours back.
void clear_map_leftovers()
{
    clear_world_objects();
    block_damage_ring.head = 0;
    block_damage_ring.count = 0;
}

// A new map follows: the loading poller takes the connection with the
// announced size; the messages after this one are its own.
int start_new_map(const ENetPacket* packet)
{
    uint32_t size = 0;
    if (!read_announced_map_size(packet, &size))
        return GAME_MESSAGE_DROPPED;
    if (!is_map_size_allowed(size))
        fatal_exit(get_language_string(TEXT_MAP_DAMAGED));
    screen_state = SCREEN_LOADING;
    clear_map_leftovers();
    reset_session();
    poll_loading_messages(size);
    return GAME_MESSAGE_NEW_MAP;
}

} // namespace

int apply_game_message(const uint8_t* data, size_t length)
{
    // The readers take a packet; this one only lends them the bytes.
    ENetPacket packet = {};
    packet.data = const_cast<enet_uint8*>(data);
    packet.dataLength = data ? length : 0;
    int id = get_packet_id(&packet);
    if (id == MSG_MAP_START)
        return start_new_map(&packet);
    if (!is_message_handled(MESSAGE_TO_CLIENT, id, STATE_IN_GAME) || !message_effects[id])
        return GAME_MESSAGE_DROPPED;
    MessageRecord record;
    if (read_message(&packet, MESSAGE_TO_CLIENT, &record, sizeof record) != READ_OK)
        return GAME_MESSAGE_DROPPED;
    return message_effects[id](record);
}

void poll_game_messages()
{
    ENetEvent event;
    while (take_client_event(&event)) {
        if (event.type == ENET_EVENT_TYPE_DISCONNECT)
            fatal_exit(get_language_string(TEXT_CONNECTION_LOST));
        if (event.type != ENET_EVENT_TYPE_RECEIVE || !event.packet)
            continue;
        int result = apply_game_message(event.packet->data, event.packet->dataLength);
        enet_packet_destroy(event.packet);
        if (result == GAME_MESSAGE_NEW_MAP)
            return;
    }
}
