/*
 * Feeds hand-built packets to the message readers and checks the result code and the record that
 * comes out. The tests start with the id, go on to the length against the bound in the message
 * table and to the direction, then to single fields and texts, and end with the typed client
 * readers. TestPacket wraps raw bytes as an ENetPacket, make_message gives a zero-filled message
 * of a chosen id and length, and the field tests overwrite a few bytes of it. No host or
 * connection is involved, so nothing here has to be started or shut down.
 */
#include "shared/message_readers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

namespace {

// A received packet as ENet hands it over; the readers only look at the bytes.
struct TestPacket {
    // packet.data points into this vector, so the two have to live together: a copy of a
    // TestPacket would still point at the bytes of the first one. ENet did not allocate the
    // packet, so it must not be given to enet_packet_destroy.
    std::vector<uint8_t> bytes;
    ENetPacket packet{};

    explicit TestPacket(std::vector<uint8_t> data) : bytes(std::move(data))
    {
        packet.data = bytes.empty() ? nullptr : bytes.data();
        packet.dataLength = bytes.size();
    }
};

std::vector<uint8_t> make_message(int id, size_t length)
{
    // Zero is an accepted value for the checked fields, so a message of zeros after its id reads
    // as READ_OK at its full bound in either direction it travels.
    std::vector<uint8_t> bytes(length, 0);
    if (length > 0)
        bytes[0] = (uint8_t)id;
    return bytes;
}

} // namespace

TEST(MessageReaders, PacketIdNeedsTwoBytes)
{
    EXPECT_EQ(get_packet_id(nullptr), MSG_NONE);
    // {0} and {0, 0} differ only in length: id 0 is a real message, so a lone zero byte must not
    // pass for it. 200 comes back as it is, read as an unsigned byte; refusing unknown ids is left
    // to read_message.
    const std::pair<std::vector<uint8_t>, int> cases[] = {
        {{}, MSG_NONE}, {{0}, MSG_NONE}, {{0, 0}, MSG_POSITION_DATA}, {{200, 1, 2}, 200}};
    for (const auto& [bytes, id] : cases) {
        TestPacket packet(bytes);
        EXPECT_EQ(get_packet_id(&packet.packet), id) << bytes.size();
    }
}

// For every message and direction: 0 and 1 byte carry no message, a short
// one reads zero-filled, the exact bound reads, one byte over is dropped.
TEST(MessageReaders, EveryMessageIsReadUpToItsBoundAndDroppedPastIt)
{
    for (int dir : {MESSAGE_TO_SERVER, MESSAGE_TO_CLIENT}) {
        for (int id = 0; id < MESSAGE_COUNT; id++) {
            int bound = get_message_bound((MessageDirection)dir, id);
            if (bound == 0)
                continue;
            for (int length : {0, 1, 2, bound - 1, bound, bound + 1}) {
                // The order of the checks matters: a length under 2 is no data even when the bound
                // would allow it. For a bound of 3 the lengths 0, 1, 2, 2, 3, 4 expect no data
                // twice, then three reads, then too long.
                int expected = length < 2 ? READ_NO_DATA : length <= bound ? READ_OK : READ_TOO_LONG;
                TestPacket packet(make_message(id, (size_t)length));
                MessageRecord record;
                // The record starts full of 0xAA, so a reader that copies only the received bytes
                // leaves marks behind. The loop below runs to the end of the whole MessageRecord,
                // so the buffer must be cleared past the message's own record too.
                memset(&record, 0xAA, sizeof record);
                int result = read_message(&packet.packet, (MessageDirection)dir, &record, sizeof record);
                ASSERT_EQ(result, expected) << message_table[id].name << " dir " << dir << " length " << length;
                if (result != READ_OK)
                    continue;
                EXPECT_EQ(record.bytes[0], id);
                for (size_t i = 1; i < sizeof record; i++)
                    ASSERT_EQ(record.bytes[i], 0) << message_table[id].name << " byte " << i;
            }
        }
    }
}

TEST(MessageReaders, MessagesThatDoNotTravelThatWayAreRefused)
{
    MessageRecord record;
    // The length of 3 used below gets past the no-data check, so the refusal comes from the id and
    // direction. 31 and 200 have no route in either direction.
    const std::pair<int, int> refused[] = {
        {MSG_WORLD_UPDATE, MESSAGE_TO_SERVER}, {MSG_STATE_DATA, MESSAGE_TO_SERVER},
        {MSG_MAP_CHUNK, MESSAGE_TO_SERVER},    {MSG_ORIENTATION_DATA, MESSAGE_TO_CLIENT},
        {MSG_CHANGE_TEAM, MESSAGE_TO_CLIENT},  {31, MESSAGE_TO_SERVER},
        {200, MESSAGE_TO_CLIENT},
    };
    for (auto [id, dir] : refused) {
        TestPacket packet(make_message(id, 3));
        EXPECT_EQ(read_message(&packet.packet, (MessageDirection)dir, &record, sizeof record), READ_WRONG_MESSAGE)
            << id;
    }
    // Here the destination is refused, not the message: first a null record, then one of 7 bytes
    // for a message of 8. The caller has to pass the size because the reader cannot tell it from
    // the pointer.
    TestPacket packet(make_message(MSG_INPUT_DATA, 8));
    EXPECT_EQ(read_message(&packet.packet, MESSAGE_TO_SERVER, nullptr, 0), READ_NO_RECORD);
    EXPECT_EQ(read_message(&packet.packet, MESSAGE_TO_SERVER, &record, 7), READ_NO_RECORD);
}

namespace {

enum PokeKind { POKE_BYTE, POKE_INT, POKE_FLOAT };

struct FieldCase {
    const char* what;
    MessageDirection dir;
    int id;
    int offset;
    PokeKind kind;
    // A double holds each 32-bit integer exactly and also NaN and infinity, so one field serves
    // the three kinds.
    double value;
    int expected;
};

constexpr double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();
constexpr double INFINITE = std::numeric_limits<double>::infinity();

// Many cases come in pairs on either side of a limit, such as block z 62 and 63 to the server. The
// same field can have other limits the other way: the server may send z from -1 to 63. Offset 768
// is the last float of a world update, so a check that stops short of the final entry would miss
// it. Rows that expect READ_OK for odd values matter as much, because they pin what the reader
// leaves to its caller.
const FieldCase field_cases[] = {
    {"join team 1", MESSAGE_TO_SERVER, MSG_EXISTING_PLAYER, 11, POKE_BYTE, 1, READ_OK},
    {"join team 2", MESSAGE_TO_SERVER, MSG_EXISTING_PLAYER, 11, POKE_BYTE, 2, READ_BAD_FIELD},
    {"join team -1", MESSAGE_TO_SERVER, MSG_EXISTING_PLAYER, 11, POKE_BYTE, 255, READ_BAD_FIELD},
    {"join team 127", MESSAGE_TO_SERVER, MSG_EXISTING_PLAYER, 11, POKE_BYTE, 127, READ_BAD_FIELD},
    {"join weapon 2", MESSAGE_TO_SERVER, MSG_EXISTING_PLAYER, 2, POKE_BYTE, 2, READ_OK},
    {"join weapon 3", MESSAGE_TO_SERVER, MSG_EXISTING_PLAYER, 2, POKE_BYTE, 3, READ_BAD_FIELD},
    {"join player byte ignored", MESSAGE_TO_SERVER, MSG_EXISTING_PLAYER, 1, POKE_BYTE, 200, READ_OK},
    {"tool 3", MESSAGE_TO_SERVER, MSG_SET_TOOL, 2, POKE_BYTE, 3, READ_OK},
    {"tool 4", MESSAGE_TO_SERVER, MSG_SET_TOOL, 2, POKE_BYTE, 4, READ_BAD_FIELD},
    {"hit victim 31", MESSAGE_TO_SERVER, MSG_HIT, 1, POKE_BYTE, 31, READ_OK},
    {"hit victim 32", MESSAGE_TO_SERVER, MSG_HIT, 1, POKE_BYTE, 32, READ_BAD_FIELD},
    {"hit part 4", MESSAGE_TO_SERVER, MSG_HIT, 2, POKE_BYTE, 4, READ_OK},
    {"hit part 5", MESSAGE_TO_SERVER, MSG_HIT, 2, POKE_BYTE, 5, READ_BAD_FIELD},
    {"block z 62", MESSAGE_TO_SERVER, MSG_BLOCK_ACTION, 12, POKE_INT, 62, READ_OK},
    {"block z 63", MESSAGE_TO_SERVER, MSG_BLOCK_ACTION, 12, POKE_INT, 63, READ_BAD_FIELD},
    {"block z -1", MESSAGE_TO_SERVER, MSG_BLOCK_ACTION, 12, POKE_INT, -1, READ_BAD_FIELD},
    {"block x 511", MESSAGE_TO_SERVER, MSG_BLOCK_ACTION, 4, POKE_INT, 511, READ_OK},
    {"block x 512", MESSAGE_TO_SERVER, MSG_BLOCK_ACTION, 4, POKE_INT, 512, READ_BAD_FIELD},
    {"block y negative", MESSAGE_TO_SERVER, MSG_BLOCK_ACTION, 8, POKE_INT, -2147483648.0, READ_BAD_FIELD},
    {"client dig column", MESSAGE_TO_SERVER, MSG_BLOCK_ACTION, 2, POKE_BYTE, 2, READ_OK},
    {"client cube", MESSAGE_TO_SERVER, MSG_BLOCK_ACTION, 2, POKE_BYTE, 3, READ_BAD_FIELD},
    {"server cube", MESSAGE_TO_CLIENT, MSG_BLOCK_ACTION, 2, POKE_BYTE, 3, READ_OK},
    {"server cube above the map", MESSAGE_TO_CLIENT, MSG_BLOCK_ACTION, 12, POKE_INT, -1, READ_OK},
    {"server z 63", MESSAGE_TO_CLIENT, MSG_BLOCK_ACTION, 12, POKE_INT, 63, READ_OK},
    {"server z 64", MESSAGE_TO_CLIENT, MSG_BLOCK_ACTION, 12, POKE_INT, 64, READ_BAD_FIELD},
    {"server z -2", MESSAGE_TO_CLIENT, MSG_BLOCK_ACTION, 12, POKE_INT, -2, READ_BAD_FIELD},
    {"server block player 32", MESSAGE_TO_CLIENT, MSG_BLOCK_ACTION, 1, POKE_BYTE, 32, READ_BAD_FIELD},
    {"change team 1", MESSAGE_TO_SERVER, MSG_CHANGE_TEAM, 2, POKE_BYTE, 1, READ_OK},
    {"change team 2", MESSAGE_TO_SERVER, MSG_CHANGE_TEAM, 2, POKE_BYTE, 2, READ_BAD_FIELD},
    {"change weapon 3", MESSAGE_TO_SERVER, MSG_CHANGE_WEAPON, 2, POKE_BYTE, 3, READ_BAD_FIELD},
    {"forward NaN", MESSAGE_TO_SERVER, MSG_ORIENTATION_DATA, 8, POKE_FLOAT, NOT_A_NUMBER, READ_BAD_FIELD},
    {"forward infinite", MESSAGE_TO_SERVER, MSG_ORIENTATION_DATA, 12, POKE_FLOAT, -INFINITE, READ_BAD_FIELD},
    {"forward finite", MESSAGE_TO_SERVER, MSG_ORIENTATION_DATA, 4, POKE_FLOAT, 0.5, READ_OK},
    // Answered with a correction and capped by the server, so read as they are.
    {"position NaN", MESSAGE_TO_SERVER, MSG_POSITION_DATA, 4, POKE_FLOAT, NOT_A_NUMBER, READ_OK},
    {"fuse NaN", MESSAGE_TO_SERVER, MSG_GRENADE_THROW, 4, POKE_FLOAT, NOT_A_NUMBER, READ_OK},
    {"world update last float NaN", MESSAGE_TO_CLIENT, MSG_WORLD_UPDATE, 768, POKE_FLOAT, NOT_A_NUMBER,
     READ_BAD_FIELD},
    {"server position NaN", MESSAGE_TO_CLIENT, MSG_POSITION_DATA, 12, POKE_FLOAT, NOT_A_NUMBER, READ_BAD_FIELD},
    {"server text from player 255", MESSAGE_TO_CLIENT, MSG_CHAT_MESSAGE, 1, POKE_BYTE, 255, READ_OK},
    {"chat from player 32", MESSAGE_TO_CLIENT, MSG_CHAT_MESSAGE, 1, POKE_BYTE, 32, READ_BAD_FIELD},
    {"chat type 3 to the server", MESSAGE_TO_SERVER, MSG_CHAT_MESSAGE, 2, POKE_BYTE, 3, READ_OK},
    {"kill type 6", MESSAGE_TO_CLIENT, MSG_KILL, 3, POKE_BYTE, 6, READ_OK},
    {"kill type 9 shown as another death", MESSAGE_TO_CLIENT, MSG_KILL, 3, POKE_BYTE, 9, READ_OK},
    {"killer 32", MESSAGE_TO_CLIENT, MSG_KILL, 2, POKE_BYTE, 32, READ_BAD_FIELD},
    {"map of 16 MiB", MESSAGE_TO_CLIENT, MSG_MAP_START, 4, POKE_INT, 16777216, READ_OK},
    {"map over 16 MiB", MESSAGE_TO_CLIENT, MSG_MAP_START, 4, POKE_INT, 16777217, READ_BAD_FIELD},
    {"territory 16", MESSAGE_TO_CLIENT, MSG_TERRITORY_CAPTURE, 1, POKE_BYTE, 16, READ_BAD_FIELD},
    {"territory to team 2", MESSAGE_TO_CLIENT, MSG_TERRITORY_CAPTURE, 3, POKE_BYTE, 2, READ_BAD_FIELD},
    {"progress for no team", MESSAGE_TO_CLIENT, MSG_CAPTURE_PROGRESS, 2, POKE_BYTE, 2, READ_OK},
    {"progress for team 3", MESSAGE_TO_CLIENT, MSG_CAPTURE_PROGRESS, 2, POKE_BYTE, 3, READ_BAD_FIELD},
    {"progress NaN", MESSAGE_TO_CLIENT, MSG_CAPTURE_PROGRESS, 4, POKE_FLOAT, NOT_A_NUMBER, READ_BAD_FIELD},
    {"damage source NaN", MESSAGE_TO_CLIENT, MSG_HIT, 8, POKE_FLOAT, NOT_A_NUMBER, READ_BAD_FIELD},
    // The client caps the fuse as the server does.
    {"server fuse NaN", MESSAGE_TO_CLIENT, MSG_GRENADE_THROW, 4, POKE_FLOAT, NOT_A_NUMBER, READ_OK},
    {"grenade velocity infinite", MESSAGE_TO_CLIENT, MSG_GRENADE_THROW, 28, POKE_FLOAT, INFINITE, READ_BAD_FIELD},
    {"dropped intel NaN", MESSAGE_TO_CLIENT, MSG_INTEL_DROP, 12, POKE_FLOAT, NOT_A_NUMBER, READ_BAD_FIELD},
    {"object 16", MESSAGE_TO_CLIENT, MSG_MOVE_OBJECT, 1, POKE_BYTE, 16, READ_BAD_FIELD},
    {"object owner neutral", MESSAGE_TO_CLIENT, MSG_MOVE_OBJECT, 2, POKE_BYTE, 2, READ_OK},
    {"created in team 2", MESSAGE_TO_CLIENT, MSG_CREATE_PLAYER, 3, POKE_BYTE, 2, READ_BAD_FIELD},
    {"existing player without team", MESSAGE_TO_CLIENT, MSG_EXISTING_PLAYER, 11, POKE_BYTE, 255, READ_BAD_FIELD},
    {"existing player tool 4", MESSAGE_TO_CLIENT, MSG_EXISTING_PLAYER, 3, POKE_BYTE, 4, READ_BAD_FIELD},
    {"state data for any receiver", MESSAGE_TO_CLIENT, MSG_STATE_DATA, 1, POKE_BYTE, 200, READ_OK},
    {"restock for any player", MESSAGE_TO_CLIENT, MSG_RESTOCK, 1, POKE_BYTE, 77, READ_OK},
};

} // namespace

TEST(MessageReaders, IndexFieldsAndFloatsOutOfRangeDropTheMessage)
{
    for (const FieldCase& c : field_cases) {
        // A message of full length has all its fields present, so the one poked value decides the
        // outcome and the write stays inside the vector.
        std::vector<uint8_t> bytes = make_message(c.id, (size_t)get_message_bound(c.dir, c.id));
        if (c.kind == POKE_BYTE) {
            // Byte values have to be 0 to 255, because converting a double of -1 to an unsigned
            // type is undefined; team -1 is therefore given as 255.
            bytes[c.offset] = (uint8_t)c.value;
        } else if (c.kind == POKE_INT) {
            // Going through int64_t keeps negative values defined: -1 becomes 0xFFFFFFFF and
            // -2147483648 becomes 0x80000000, the bytes that a signed field reads back as the same
            // numbers.
            uint32_t value = (uint32_t)(int64_t)c.value;
            memcpy(&bytes[c.offset], &value, 4);
        } else {
            float value = (float)c.value;
            memcpy(&bytes[c.offset], &value, 4);
        }
        TestPacket packet(bytes);
        MessageRecord record;
        EXPECT_EQ(read_message(&packet.packet, c.dir, &record, sizeof record), c.expected) << c.what;
    }
}

TEST(MessageReaders, TextFieldsEndWithANulInTheirLastByte)
{
    MessageRecord record;

    // 113 bytes are 3 of header and 110 of text, filled without a NUL. The reader gives up the
    // last character for one, so 109 remain and the counted length is 3 + 109 + 1 = 113 again.
    std::vector<uint8_t> chat = make_message(MSG_CHAT_MESSAGE, 113);
    memset(&chat[3], 'a', 110);
    TestPacket chat_packet(chat);
    ASSERT_EQ(read_message(&chat_packet.packet, MESSAGE_TO_SERVER, &record, sizeof record), READ_OK);
    EXPECT_EQ(strlen(record.chat_message.text), 109u);
    EXPECT_EQ(get_chat_length(&record.chat_message), 113);

    std::vector<uint8_t> join = make_message(MSG_EXISTING_PLAYER, 28);
    memset(&join[12], 'n', 16);
    TestPacket join_packet(join);
    ASSERT_EQ(read_message(&join_packet.packet, MESSAGE_TO_SERVER, &record, sizeof record), READ_OK);
    EXPECT_EQ(strlen(record.existing_player.name), 15u);

    // Two team names of 10 bytes each end the message at 272 + 20 = 292. Both need a NUL of their
    // own; without one in the first, strlen would run on into the second.
    std::vector<uint8_t> state = make_message(MSG_STATE_DATA, 292);
    memset(&state[272], 't', 20);
    TestPacket state_packet(state);
    StateData state_data;
    ASSERT_EQ(read_state_data(&state_packet.packet, &state_data), READ_OK);
    EXPECT_EQ(strlen(state_data.team_name[0]), 9u);
    EXPECT_EQ(strlen(state_data.team_name[1]), 9u);

    // A text that the packet cuts off still ends inside the record.
    TestPacket cut(std::vector<uint8_t>{MSG_MAP_CHANGE_NOTICE, 10, 0, 'm', 'a'});
    MapChangeNotice notice;
    // No NUL is received here; it comes from the zero filling behind the 5 bytes. The length is
    // counted from the text, 3 + 2 + 1 = 6, not from the packet.
    ASSERT_EQ(read_text_message(&cut.packet, &notice), READ_OK);
    EXPECT_STREQ(notice.name, "ma");
    EXPECT_EQ(get_chat_length(&notice), 6);
}

TEST(MessageReaders, ChatLengthCountsHeaderTextAndNul)
{
    ChatMessage chat{};
    chat.id = MSG_CHAT_MESSAGE;
    strcpy(chat.text, "hi");
    EXPECT_EQ(get_chat_length(&chat), 6);
    chat.text[0] = 0;
    EXPECT_EQ(get_chat_length(&chat), 4);
    memset(chat.text, 'x', sizeof chat.text); // no NUL at all
    // A text of 109 characters with its NUL gives the same 113, so this is the cap that keeps a
    // sender within the record.
    EXPECT_EQ(get_chat_length(&chat), 113);
}

// Each client reader takes its own messages only and reads the server's form.
TEST(MessageReaders, ClientReadersTakeOnlyTheirOwnMessages)
{
    using Reader = std::function<int(const ENetPacket*, MessageRecord*)>;
    struct ReaderCase {
        // The readers have different parameter types, so each is wrapped to take the common
        // MessageRecord. A null record is handed on as null; taking a member's address through it
        // would be undefined.
        Reader read;
        std::vector<int> ids;
    };
    // Ids 1, 16, 23, 26 and 27 belong to no reader in this list, so each reader must refuse them.
    // read_text_message appears twice: the record type decides whether it takes 14 or 30.
    const ReaderCase readers[] = {
        {[](auto p, auto r) { return read_position_data(p, r ? &r->position_data : nullptr); }, {0}},
        {[](auto p, auto r) { return read_world_update(p, r ? &r->world_update : nullptr); }, {2}},
        {[](auto p, auto r) { return read_input_data(p, r ? &r->input_data : nullptr); }, {3}},
        {[](auto p, auto r) { return read_hit(p, r ? &r->hit : nullptr); }, {4}},
        {[](auto p, auto r) { return read_grenade_throw(p, r ? &r->grenade_throw : nullptr); }, {5}},
        {[](auto p, auto r) { return read_set_tool(p, r ? &r->set_tool : nullptr); }, {6}},
        {[](auto p, auto r) { return read_color_message(p, r ? &r->color : nullptr); }, {7, 24}},
        {[](auto p, auto r) { return read_existing_player(p, r ? &r->existing_player : nullptr); }, {8}},
        {[](auto p, auto r) { return read_move_object(p, r ? &r->move_object : nullptr); }, {9}},
        {[](auto p, auto r) { return read_create_player(p, r ? &r->create_player : nullptr); }, {10}},
        {[](auto p, auto r) { return read_block_action(p, r ? &r->block_action : nullptr); }, {11}},
        {[](auto p, auto r) { return read_state_data(p, r ? &r->state_data : nullptr); }, {12}},
        {[](auto p, auto r) { return read_kill(p, r ? &r->kill : nullptr); }, {13}},
        {[](auto p, auto r) { return read_text_message(p, r ? &r->chat_message : nullptr); }, {14}},
        {[](auto p, auto r) { return read_map_start(p, r ? &r->map_start : nullptr); }, {15}},
        {[](auto p, auto r) { return read_player_left(p, r ? &r->player_left : nullptr); }, {17}},
        {[](auto p, auto r) { return read_territory_capture(p, r ? &r->territory_capture : nullptr); }, {18}},
        {[](auto p, auto r) { return read_capture_progress(p, r ? &r->capture_progress : nullptr); }, {19}},
        {[](auto p, auto r) { return read_intel_capture(p, r ? &r->intel_capture : nullptr); }, {20}},
        {[](auto p, auto r) { return read_intel_pickup(p, r ? &r->intel_pickup : nullptr); }, {21}},
        {[](auto p, auto r) { return read_intel_drop(p, r ? &r->intel_drop : nullptr); }, {22}},
        {[](auto p, auto r) { return read_weapon_reload(p, r ? &r->weapon_reload : nullptr); }, {25}},
        {[](auto p, auto r) { return read_notice(p, r ? &r->notice : nullptr); }, {28, 29}},
        {[](auto p, auto r) { return read_text_message(p, r ? &r->map_change_notice : nullptr); }, {30}},
    };
    for (const ReaderCase& reader : readers) {
        for (int id = 0; id < MESSAGE_COUNT; id++) {
            int bound = get_message_bound(MESSAGE_TO_CLIENT, id);
            // Messages that do not travel to the client have bound 0 and get 4 bytes, enough to be
            // refused for their id and not as empty.
            TestPacket packet(make_message(id, bound > 0 ? (size_t)bound : 4));
            MessageRecord record;
            bool own = std::find(reader.ids.begin(), reader.ids.end(), id) != reader.ids.end();
            EXPECT_EQ(reader.read(&packet.packet, &record), own ? READ_OK : READ_WRONG_MESSAGE)
                << "reader of " << reader.ids[0] << " given " << id;
            if (own) {
                EXPECT_EQ(reader.read(&packet.packet, nullptr), READ_NO_RECORD);
                TestPacket over(make_message(id, (size_t)bound + 1));
                EXPECT_EQ(reader.read(&over.packet, &record), READ_TOO_LONG);
            }
        }
    }
}
