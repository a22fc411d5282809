// fuzz-libs: game_shared
// Any bytes as a received packet, through every reader in both directions:
// a reader either refuses the packet and leaves a zero record, or fills a
// record that is in bounds, zero past the packet and passes the table's checks.
#include "shared/message_readers.h"
#include "shared/net_send.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

// Uses abort rather than assert, so the checks still run in a build with NDEBUG and a broken rule
// ends the run as a crash the fuzzer reports.
void require(bool condition)
{
    if (!condition)
        abort();
}

// Judges one reader's outcome from its result code; size is that of the whole record, not of the
// packet, so the bytes after the message are checked as well.
void check_record(const ENetPacket* packet, MessageDirection direction, int result, const uint8_t* record,
                  size_t size)
{
    int id = get_packet_id(packet);
    int bound = get_message_bound(direction, id);
    // Callers fill the record with 0xAA first, so a reader that refuses without clearing it fails
    // here.
    if (result != READ_OK) {
        for (size_t i = 0; i < size; i++)
            require(record[i] == 0);
        if (result == READ_TOO_LONG)
            require((int)packet->dataLength > bound);
        return;
    }
    require(bound > 0 && (int)packet->dataLength <= bound && packet->dataLength >= 2);
    require(check_message_fields(direction, record) == 0);
    // A short packet must not leave old bytes behind: with 5 bytes read into a 12-byte record,
    // bytes 5 to 11 have to be zero.
    for (size_t i = packet->dataLength; i < size; i++)
        require(record[i] == 0);
    const MessageRoute* route = find_message_route(direction, id);
    for (const MessageField& field : route->fields) {
        if (field.kind == FIELD_END)
            break;
        // The last byte of a text field must be zero even when the packet filled the field, so
        // that string functions stop inside it.
        if (field.kind == FIELD_TEXT)
            require(record[field.offset + field.count - 1] == 0);
    }
    if (id == MSG_CHAT_MESSAGE)
        require(get_chat_length(reinterpret_cast<const ChatMessage*>(record)) <= bound);
    if (id == MSG_MAP_CHANGE_NOTICE)
        require(get_chat_length(reinterpret_cast<const MapChangeNotice*>(record)) <= bound);
    // What was read can be sent on again as it is.
    ENetPacket* again = create_message_packet(direction, record, packet->dataLength);
    require(again != nullptr);
    enet_packet_destroy(again);
}

// Runs one typed reader on a dirty record. The bound and field checks use the MESSAGE_TO_CLIENT
// table whichever reader is passed.
template <class Record> void read_with(const ENetPacket* packet, int (*reader)(const ENetPacket*, Record*))
{
    Record record;
    memset(&record, 0xAA, sizeof record);
    int result = reader(packet, &record);
    // Result codes run from READ_WRONG_MESSAGE up to 0, so a new code below that one would abort
    // here until this range is widened.
    require(result <= 0 && result >= READ_WRONG_MESSAGE);
    check_record(packet, MESSAGE_TO_CLIENT, result, reinterpret_cast<const uint8_t*>(&record), sizeof record);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ENetPacket packet{};
    // The packet borrows the fuzzer's bytes and lives on the stack, so it must not go to
    // enet_packet_destroy. Empty input becomes a null pointer with length 0.
    packet.data = size ? const_cast<uint8_t*>(data) : nullptr;
    packet.dataLength = size;

    for (MessageDirection direction : {MESSAGE_TO_SERVER, MESSAGE_TO_CLIENT}) {
        MessageRecord record;
        memset(&record, 0xAA, sizeof record);
        int result = read_message(&packet, direction, &record, sizeof record);
        check_record(&packet, direction, result, record.bytes, sizeof record);
    }

    read_with<PositionData>(&packet, read_position_data);
    read_with<WorldUpdate>(&packet, read_world_update);
    read_with<InputData>(&packet, read_input_data);
    read_with<Hit>(&packet, read_hit);
    read_with<GrenadeThrow>(&packet, read_grenade_throw);
    read_with<SetTool>(&packet, read_set_tool);
    read_with<ColorMessage>(&packet, read_color_message);
    read_with<ExistingPlayer>(&packet, read_existing_player);
    read_with<MoveObject>(&packet, read_move_object);
    read_with<CreatePlayer>(&packet, read_create_player);
    read_with<BlockAction>(&packet, read_block_action);
    read_with<StateData>(&packet, read_state_data);
    read_with<Kill>(&packet, read_kill);
    // The record type in angle brackets also selects which read_text_message is meant, so it can't
    // be left out here.
    read_with<ChatMessage>(&packet, read_text_message);
    read_with<MapChangeNotice>(&packet, read_text_message);
    read_with<MapStart>(&packet, read_map_start);
    read_with<PlayerLeft>(&packet, read_player_left);
    read_with<TerritoryCapture>(&packet, read_territory_capture);
    read_with<CaptureProgress>(&packet, read_capture_progress);
    read_with<IntelCapture>(&packet, read_intel_capture);
    read_with<IntelPickup>(&packet, read_intel_pickup);
    read_with<IntelDrop>(&packet, read_intel_drop);
    read_with<WeaponReload>(&packet, read_weapon_reload);
    read_with<NoticeMessage>(&packet, read_notice);
    return 0;
}
