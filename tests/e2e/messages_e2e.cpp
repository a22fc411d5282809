// What the real server does with each message a client sends: the bounds
// of the readers, relays with the sender's slot, position reports.
#include "tests/e2e/game_server_fixture.h"

#include <cmath>
#include <cstring>

namespace {

// Bot 2 and bot 3 joined; bot 3 watches what bot 2's messages cause.
class MessagesE2e : public GameServerTest {
protected:
    void SetUp() override
    {
        GameServerTest::SetUp();
        start();
        ASSERT_EQ(join(2, 0), 0);
        ASSERT_EQ(join(3, 0), 0);
    }

    // Sends bytes from bot 2, then a BlockColor whose blue byte is marker;
    // returns what bot 3 got in between (the marker's relay not included),
    // or nothing when the marker did not come.
    std::vector<BotMessage> send_and_mark(const std::vector<uint8_t>& bytes, uint8_t marker)
    {
        size_t from = mark(3);
        bot_send_raw(bot(2), bytes.data(), bytes.size());
        const ColorMessage color{MSG_BLOCK_COLOR, 0, marker, 0, 0};
        bot_send(bot(2), &color, sizeof color);
        std::vector<BotMessage> between;
        bool marked = wait_until([&] {
            const std::vector<BotMessage>& got = bot(3)->received;
            for (size_t i = from; i < got.size(); i++)
                if (got[i].id == MSG_BLOCK_COLOR && got[i].bytes[2] == marker)
                    return true;
            return false;
        });
        EXPECT_TRUE(marked) << "marker " << (int)marker;
        const std::vector<BotMessage>& got = bot(3)->received;
        for (size_t i = from; i < got.size(); i++) {
            if (got[i].id == MSG_BLOCK_COLOR && got[i].bytes[2] == marker)
                break;
            if (got[i].id != MSG_WORLD_UPDATE)
                between.push_back(got[i]);
        }
        return between;
    }
};

std::vector<uint8_t> message_bytes(int id, size_t length, uint8_t fill = 0)
{
    std::vector<uint8_t> bytes(length, fill);
    if (length)
        bytes[0] = (uint8_t)id;
    return bytes;
}

} // namespace

// Each handled message at its exact bound, shorter, and one byte over; too
// short packets and ids the server does not take.
TEST_F(MessagesE2e, ReaderBoundsTable)
{
    const float y = 200.5f;
    auto block_action = [&](size_t length) {
        std::vector<uint8_t> b = message_bytes(MSG_BLOCK_ACTION, length);
        b[2] = BLOCK_DESTROY;
        int32_t x = 300, z = 41;
        memcpy(b.data() + 4, &x, 4);
        if (length >= 12) {
            int32_t yy = (int32_t)y;
            memcpy(b.data() + 8, &yy, 4);
        }
        if (length >= 16)
            memcpy(b.data() + 12, &z, 4);
        return b;
    };
    const SetTool block_tool{MSG_SET_TOOL, 0, TOOL_BLOCK};
    bot_send(bot(2), &block_tool, sizeof block_tool);
    ASSERT_GE(wait_for(3, MSG_SET_TOOL, 0), 0);

    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        int relayed; // the id bot 3 receives, or -1
        size_t relayed_length;
    } cases[] = {
        {"empty", {}, -1, 0},
        {"one byte", {MSG_INPUT_DATA}, -1, 0},
        {"WorldUpdate", message_bytes(MSG_WORLD_UPDATE, 772), -1, 0},
        {"MoveObject", message_bytes(MSG_MOVE_OBJECT, 16), -1, 0},
        {"id 200", message_bytes(200, 8), -1, 0},
        {"InputData 8", message_bytes(MSG_INPUT_DATA, 8), MSG_INPUT_DATA, 8},
        {"InputData 5", message_bytes(MSG_INPUT_DATA, 5), MSG_INPUT_DATA, 8},
        {"InputData 9", message_bytes(MSG_INPUT_DATA, 9), -1, 0},
        {"SetTool 3", {MSG_SET_TOOL, 0, TOOL_BLOCK}, MSG_SET_TOOL, 3},
        {"SetTool 2", {MSG_SET_TOOL, 0}, MSG_SET_TOOL, 3}, // the spade
        {"SetTool 4", {MSG_SET_TOOL, 0, TOOL_BLOCK, 0}, -1, 0},
        {"SetTool back", {MSG_SET_TOOL, 0, TOOL_BLOCK}, MSG_SET_TOOL, 3},
        {"BlockColor 6", message_bytes(MSG_BLOCK_COLOR, 6, 1), -1, 0},
        {"BlockColor 3", {MSG_BLOCK_COLOR, 0, 77}, MSG_BLOCK_COLOR, 5},
        {"BlockAction 16", block_action(16), MSG_BLOCK_ACTION, 16},
        {"BlockAction 17", block_action(17), -1, 0},
        {"BlockAction 12", block_action(12), MSG_BLOCK_ACTION, 16}, // z reads as 0
        {"join 28 when joined", message_bytes(MSG_EXISTING_PLAYER, 28), -1, 0},
        {"ChangeTeam 4", message_bytes(MSG_CHANGE_TEAM, 4), -1, 0},
        {"WeaponReload 5", message_bytes(MSG_WEAPON_RELOAD, 5), -1, 0},
        {"PositionData 17", message_bytes(MSG_POSITION_DATA, 17), -1, 0},
        {"OrientationData 17", message_bytes(MSG_ORIENTATION_DATA, 17), -1, 0},
        {"FogColor from a player", message_bytes(MSG_FOG_COLOR, 5, 3), -1, 0},
        {"a packet of 1024 bytes", message_bytes(MSG_BLOCK_ACTION, 1024), -1, 0},
    };
    uint8_t marker = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<BotMessage> between = send_and_mark(c.bytes, ++marker);
        if (c.relayed < 0) {
            EXPECT_TRUE(between.empty()) << "got id " << (between.empty() ? -1 : between[0].id);
            continue;
        }
        ASSERT_EQ(between.size(), 1u);
        EXPECT_EQ(between[0].id, c.relayed);
        EXPECT_EQ(between[0].bytes.size(), c.relayed_length);
        EXPECT_EQ(between[0].bytes[1], slot(2));
    }
}

// Whatever byte 1 says, a relay carries the sender's own slot.
TEST_F(MessagesE2e, RelaysCarryTheSendersSlot)
{
    const InputData input{MSG_INPUT_DATA, 31, {}, INPUT_FORWARD, {}};
    const SetTool tool{MSG_SET_TOOL, 30, TOOL_BLOCK};
    const ColorMessage color{MSG_BLOCK_COLOR, 29, 1, 2, 3};
    const BlockAction action{MSG_BLOCK_ACTION, 28, BLOCK_BUILD, 0, 300, 300, 39};
    const InputData stop{MSG_INPUT_DATA, 27, {}, 0, {}};
    size_t from = mark(3);
    for (const auto& [record, length] : {std::pair<const void*, size_t>{&input, sizeof input},
                                         {&tool, sizeof tool}, {&color, sizeof color},
                                         {&action, sizeof action}, {&stop, sizeof stop}})
        bot_send_raw(bot(2), record, length);
    ASSERT_TRUE(wait_until([&] { return find_bot_messages(bot(3), MSG_INPUT_DATA, from).size() == 2; }));
    for (int id : {MSG_INPUT_DATA, MSG_SET_TOOL, MSG_BLOCK_COLOR, MSG_BLOCK_ACTION}) {
        SCOPED_TRACE(id);
        std::vector<const BotMessage*> got = find_bot_messages(bot(3), id, from);
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got[0]->bytes[1], slot(2));
    }
    // The block action goes to every peer, its sender included.
    ASSERT_FALSE(find_bot_messages(bot(2), MSG_BLOCK_ACTION).empty());
    EXPECT_EQ(find_bot_messages(bot(2), MSG_BLOCK_ACTION)[0]->bytes[1], slot(2));
    EXPECT_TRUE(find_bot_messages(bot(2), MSG_INPUT_DATA).empty());
}

// A report within 3 on every axis is taken (the WorldUpdate shows it); one
// further off, or not a number, is answered with the server's position,
// to the sender alone.
TEST_F(MessagesE2e, PositionReportsAreTakenOrCorrected)
{
    float p[3];
    ASSERT_TRUE(get_own_position(2, p));
    auto report = [&](float x, float y, float z) {
        const PositionData data{MSG_POSITION_DATA, {}, x, y, z};
        bot_send(bot(2), &data, sizeof data);
    };
    size_t from = mark(2);
    report(p[0] + 3.0f, p[1] - 3.0f, p[2]);
    ASSERT_TRUE(wait_until([&] {
        float now[3];
        return get_own_position(2, now) && now[0] == p[0] + 3.0f && now[1] == p[1] - 3.0f;
    }));
    EXPECT_TRUE(find_bot_messages(bot(2), MSG_POSITION_DATA, from).empty());

    const float far[][3] = {{p[0] + 6.01f, p[1] - 3.0f, p[2]}, {NAN, p[1], p[2]}, {p[0], p[1], INFINITY}};
    for (const auto& f : far) {
        size_t before = mark(2);
        report(f[0], f[1], f[2]);
        int at = wait_for(2, MSG_POSITION_DATA, before);
        ASSERT_GE(at, 0);
        float corrected[3];
        memcpy(corrected, bot(2)->received[(size_t)at].bytes.data() + 4, 12);
        EXPECT_EQ(corrected[0], p[0] + 3.0f);
        EXPECT_EQ(corrected[1], p[1] - 3.0f);
        EXPECT_TRUE(std::isfinite(corrected[2]));
    }
    EXPECT_TRUE(find_bot_messages(bot(3), MSG_POSITION_DATA).empty());
}
