/*
 * Turns a received ENet packet into a typed message record, following the rules of message_table.
 * The typed readers go through read_server_message, which compares the packet's id with the one or
 * two ids the reader accepts, and then through read_message, which does the copy and the checks
 * for the server-to-client direction. Code that takes messages of many kinds can call read_message
 * directly with a direction. Nothing is kept between calls: the result is the return code and the
 * caller's record. The two length functions at the end serve the sending side.
 */
#include "shared/message_readers.h"

#include <cstring>

int get_packet_id(const ENetPacket* packet)
{
    // Later reads of data[0] rely on this test. A packet whose first byte is 255 also gives
    // MSG_NONE, so it ends as READ_NO_DATA, not READ_WRONG_MESSAGE.
    if (!packet || !packet->data || packet->dataLength < 2)
        return MSG_NONE;
    return packet->data[0];
}

int read_message(const ENetPacket* packet, MessageDirection direction, void* record, size_t record_size)
{
    // Cleared before the first check, so each early return leaves zeros, and a short packet finds
    // zeros behind its last byte.
    if (record)
        memset(record, 0, record_size);
    if (get_packet_id(packet) == MSG_NONE)
        return READ_NO_DATA;
    if (!record)
        return READ_NO_RECORD;
    const MessageRoute* route = find_message_route(direction, packet->data[0]);
    if (!route)
        return READ_WRONG_MESSAGE;
    if (packet->dataLength > route->bound)
        return READ_TOO_LONG;
    // Compared with the bound, not with this packet's length: a small record is refused even when
    // the packet would fit. With the test above, dataLength <= bound <= record_size holds for the
    // copy.
    if (record_size < route->bound)
        return READ_NO_RECORD;

    uint8_t* bytes = static_cast<uint8_t*>(record);
    memcpy(bytes, packet->data, packet->dataLength);
    // Must run before the field check, which refuses text without a NUL. A 16-byte name at offset
    // 12 gets its NUL in byte 27, so a full name loses its last character instead of failing.
    for (const MessageField& field : route->fields) {
        if (field.kind == FIELD_END)
            break;
        if (field.kind == FIELD_TEXT)
            bytes[field.offset + field.count - 1] = 0;
    }
    if (check_message_fields(direction, bytes) != 0) {
        // The copy has already happened, so the rejected values have to be wiped again.
        memset(bytes, 0, record_size);
        return READ_BAD_FIELD;
    }
    return READ_OK;
}

// A client reader takes only its own messages, so a record is never filled
// with another message's layout.
static int read_server_message(const ENetPacket* packet, void* record, size_t size, int id, int other_id = -1)
{
    int packet_id = get_packet_id(packet);
    // MSG_NONE is let through so that read_message reports it as READ_NO_DATA. An unused other_id
    // of -1 matches nothing, as packet ids are 0..255.
    if (packet_id != MSG_NONE && packet_id != id && packet_id != other_id) {
        if (record)
            memset(record, 0, size);
        return READ_WRONG_MESSAGE;
    }
    return read_message(packet, MESSAGE_TO_CLIENT, record, size);
}

int read_position_data(const ENetPacket* packet, PositionData* record)
{
    return read_server_message(packet, record, sizeof *record, MSG_POSITION_DATA);
}

int read_world_update(const ENetPacket* packet, WorldUpdate* record)
{
    return read_server_message(packet, record, sizeof *record, MSG_WORLD_UPDATE);
}

int read_input_data(const ENetPacket* packet, InputData* record)
{
    return read_server_message(packet, record, sizeof *record, MSG_INPUT_DATA);
}

int read_hit(const ENetPacket* packet, Hit* record)
{
    // Id 4 has a different layout each way; this is the 16-byte form, not the 3-byte HitReport.
    return read_server_message(packet, record, sizeof *record, MSG_HIT);
}

int read_grenade_throw(const ENetPacket* packet, GrenadeThrow* record)
{
    return read_server_message(packet, record, sizeof *record, MSG_GRENADE_THROW);
}

int read_set_tool(const ENetPacket* packet, SetTool* record)
{
    return read_server_message(packet, record, sizeof *record, MSG_SET_TOOL);
}

int read_color_message(const ENetPacket* packet, ColorMessage* record)
{
    // The record's id tells the two apart. The player byte is range-checked for BlockColor only.
    return read_server_message(packet, record, sizeof *record, MSG_BLOCK_COLOR, MSG_FOG_COLOR);
}

int read_existing_player(const ENetPacket* packet, ExistingPlayer* record)
{
    return read_server_message(packet, record, sizeof *record, MSG_EXISTING_PLAYER);
}

int read_move_object(const ENetPacket* packet, MoveObject* record)
{
    return read_server_message(packet, record, sizeof *record, MSG_MOVE_OBJECT);
}

int read_create_player(const ENetPacket* packet, CreatePlayer* record)
{
    return read_server_message(packet, record, sizeof *record, MSG_CREATE_PLAYER);
}

int read_block_action(const ENetPacket* packet, BlockAction* record)
{
    // z may be -1 here, so check it before indexing the map with it.
    return read_server_message(packet, record, sizeof *record, MSG_BLOCK_ACTION);
}

int read_state_data(const ENetPacket* packet, StateData* record)
{
    // Only the team names are checked; mode, carrier and territory_count arrive as sent.
    return read_server_message(packet, record, sizeof *record, MSG_STATE_DATA);
}

int read_kill(const ENetPacket* packet, Kill* record)
{
    return read_server_message(packet, record, sizeof *record, MSG_KILL);
}

int read_text_message(const ENetPacket* packet, ChatMessage* record)
{
    return read_server_message(packet, record, sizeof *record, MSG_CHAT_MESSAGE);
}

int read_text_message(const ENetPacket* packet, MapChangeNotice* record)
{
    return read_server_message(packet, record, sizeof *record, MSG_MAP_CHANGE_NOTICE);
}

int read_map_start(const ENetPacket* packet, MapStart* record)
{
    // A packet cut off before the size field still reads as READ_OK, with size 0.
    return read_server_message(packet, record, sizeof *record, MSG_MAP_START);
}

int read_player_left(const ENetPacket* packet, PlayerLeft* record)
{
    return read_server_message(packet, record, sizeof *record, MSG_PLAYER_LEFT);
}

int read_territory_capture(const ENetPacket* packet, TerritoryCapture* record)
{
    return read_server_message(packet, record, sizeof *record, MSG_TERRITORY_CAPTURE);
}

int read_capture_progress(const ENetPacket* packet, CaptureProgress* record)
{
    return read_server_message(packet, record, sizeof *record, MSG_CAPTURE_PROGRESS);
}

int read_intel_capture(const ENetPacket* packet, IntelCapture* record)
{
    return read_server_message(packet, record, sizeof *record, MSG_INTEL_CAPTURE);
}

int read_intel_pickup(const ENetPacket* packet, IntelPickup* record)
{
    return read_server_message(packet, record, sizeof *record, MSG_INTEL_PICKUP);
}

int read_intel_drop(const ENetPacket* packet, IntelDrop* record)
{
    return read_server_message(packet, record, sizeof *record, MSG_INTEL_DROP);
}

int read_weapon_reload(const ENetPacket* packet, WeaponReload* record)
{
    return read_server_message(packet, record, sizeof *record, MSG_WEAPON_RELOAD);
}

int read_notice(const ENetPacket* packet, NoticeMessage* record)
{
    return read_server_message(packet, record, sizeof *record, MSG_NOTICE, MSG_PLAYER_NOTICE);
}

// The text may fill its field without a NUL; the length then stops at the
// message's bound and the receiver's reader terminates it.
static int get_text_length(const char* text)
{
    // "hello" gives 5 + 4 = 9; 110 characters without a NUL give 109 + 4 = 113.
    return (int)strnlen(text, MESSAGE_TEXT_SIZE - 1) + 4;
}

int get_chat_length(const ChatMessage* record)
{
    return get_text_length(record->text);
}

int get_chat_length(const MapChangeNotice* record)
{
    return get_text_length(record->name);
}
