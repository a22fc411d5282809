/*
 * Checks the packets the local player's send functions produce by comparing them with expected
 * bytes built by hand. Each test calls a sender, and the fixture's sent() then returns what really
 * reached the fake server over ENet. The small builders below put together the expected packets: a
 * fixed head, then floats, integers or a zero-terminated text. Further tests cover the length
 * limits of chat and name, and the silence when there is no local slot.
 */
#include "client/game/client_state.h"
#include "client/game/local_messages.h"
#include "shared/messages.h"

#include <cstring>
#include <functional>
#include <string>

#include "tests/client/game/local_player_fixture.h"

namespace {

constexpr int SLOT = 7;

class LocalMessagesTest : public LocalPlayerTest {
protected:
    // The base SetUp must come first: it clears the players and the client state, and makes its
    // own slot the local one. Only then can the local player move to SLOT, whose number the
    // expected packets carry.
    void SetUp() override
    {
        LocalPlayerTest::SetUp();
        init_player_slot(&players[SLOT], TOOL_WEAPON, WEAPON_SHOTGUN, SLOT, 1, 0, DEFAULT_BLOCK_COLOR, "Marksman");
        client_state.local_player = SLOT;
    }
};

Packet header(std::initializer_list<uint8_t> bytes)
{
    return Packet(bytes);
}

// Takes the packet by value, so the caller's head stays as it was. The heads passed in are padded
// to 4 bytes, which puts the first float at offset 4.
Packet with_floats(Packet p, std::initializer_list<float> values)
{
    for (float v : values)
        append_float(&p, v);
    return p;
}

// Copies each integer in the machine's own byte order; on a little-endian machine 300 becomes 2C
// 01 00 00.
Packet with_ints(Packet p, std::initializer_list<int32_t> values)
{
    for (int32_t v : values) {
        uint8_t b[4];
        memcpy(b, &v, 4);
        p.insert(p.end(), b, b + 4);
    }
    return p;
}

// The closing zero is part of the packet: "hello" after a head of 3 bytes makes 9 bytes in all.
Packet text_message(std::initializer_list<uint8_t> head, const std::string& text)
{
    Packet p(head);
    for (char c : text)
        p.push_back((uint8_t)c);
    p.push_back(0);
    return p;
}

} // namespace

// Every message the local player sends, byte for byte as the server reads it.
TEST_F(LocalMessagesTest, EveryMessageHasTheCataloguesBytes)
{
    const float position[3] = {256.5f, 100.25f, 37.5f};
    const float forward[3] = {0.6f, -0.8f, 0.0f};
    const float velocity[3] = {1.0f, 0.5f, -0.25f};
    const int32_t cell[3] = {300, 7, 61};
    // Twelve bytes of head, with the team in the last of them, then a name field of 16 bytes.
    // "Marksman" takes 8 of these and the resize to 28 fills the rest with zeros.
    Packet join = header({MSG_EXISTING_PLAYER, SLOT, WEAPON_SHOTGUN, TOOL_WEAPON, 0, 0, 0, 0, 127, 127, 127, 1});
    for (char c : std::string("Marksman"))
        join.push_back((uint8_t)c);
    join.resize(28, 0);
    // Colours go out with the lowest byte first: 0x6F2F10 as 10 2F 6F, and "/fog 255 0 128" as
    // 128, 0, 255. Fog numbers keep only their low byte, so 257 becomes 1 and -1 becomes 255. A
    // chat text with percent signs must arrive unchanged, which fails if it is ever used as a
    // format.
    const struct {
        const char* name;
        std::function<void()> send;
        Packet bytes;
    } cases[] = {
        {"InputData",
         [] {
             // Five flags are set and five bits are expected: 0xD9 is 1101 1001.
             Player& p = players[SLOT];
             p.key_forward = p.key_use = p.key_crouch = p.key_sneak = 1;
             p.key_right = 3; // only the lowest bit of a flag counts
             send_input_data();
         },
         header({MSG_INPUT_DATA, SLOT, 0, 0, 0xD9, 0, 0, 0})},
        {"PositionData", [&] { send_position_data(position); },
         with_floats(header({MSG_POSITION_DATA, 0, 0, 0}), {256.5f, 100.25f, 37.5f})},
        {"OrientationData", [&] { send_orientation_data(forward); },
         with_floats(header({MSG_ORIENTATION_DATA, 0, 0, 0}), {0.6f, -0.8f, 0.0f})},
        {"Hit", [] { send_hit(5, HIT_HEAD); }, header({MSG_HIT, 5, HIT_HEAD})},
        {"BlockAction build", [&] { send_block_action(BLOCK_BUILD, cell); },
         with_ints(header({MSG_BLOCK_ACTION, SLOT, BLOCK_BUILD, 0}), {300, 7, 61})},
        {"BlockAction destroy", [&] { send_block_action(BLOCK_DESTROY, cell); },
         with_ints(header({MSG_BLOCK_ACTION, SLOT, BLOCK_DESTROY, 0}), {300, 7, 61})},
        {"BlockAction column", [&] { send_block_action(BLOCK_DESTROY_COLUMN, cell); },
         with_ints(header({MSG_BLOCK_ACTION, SLOT, BLOCK_DESTROY_COLUMN, 0}), {300, 7, 61})},
        {"GrenadeThrow", [&] { send_grenade_throw(1.8f, position, velocity); },
         with_floats(header({MSG_GRENADE_THROW, SLOT, 0, 0}), {1.8f, 256.5f, 100.25f, 37.5f, 1.0f, 0.5f, -0.25f})},
        {"ChatMessage to all", [] { send_chat_line("hello", CHAT_ALL); },
         text_message({MSG_CHAT_MESSAGE, SLOT, CHAT_ALL}, "hello")},
        {"ChatMessage to the team", [] { send_chat_line("go left", CHAT_TEAM); },
         text_message({MSG_CHAT_MESSAGE, SLOT, CHAT_TEAM}, "go left")},
        {"ChatMessage with a format", [] { send_chat_line("%s%n%x 100%", CHAT_ALL); },
         text_message({MSG_CHAT_MESSAGE, SLOT, CHAT_ALL}, "%s%n%x 100%")},
        {"FogColor", [] { send_chat_line("/fog 255 0 128", CHAT_ALL); },
         header({MSG_FOG_COLOR, SLOT, 128, 0, 255})},
        {"FogColor in hexadecimal, low bytes", [] { send_chat_line("/fog 0x10 257 -1", CHAT_TEAM); },
         header({MSG_FOG_COLOR, SLOT, 255, 1, 16})},
        {"a fog command of two numbers is chat", [] { send_chat_line("/fog 1 2", CHAT_ALL); },
         text_message({MSG_CHAT_MESSAGE, SLOT, CHAT_ALL}, "/fog 1 2")},
        {"another command is chat", [] { send_chat_line("/votekick 3", CHAT_ALL); },
         text_message({MSG_CHAT_MESSAGE, SLOT, CHAT_ALL}, "/votekick 3")},
        {"ExistingPlayer (the join)", [] { send_join_request(); }, join},
        {"ChangeTeam", [] { send_change_team(0); }, header({MSG_CHANGE_TEAM, SLOT, 0})},
        {"ChangeWeapon", [] { send_change_weapon(WEAPON_SMG); }, header({MSG_CHANGE_WEAPON, SLOT, WEAPON_SMG})},
        {"WeaponReload", [] { send_weapon_reload(); }, header({MSG_WEAPON_RELOAD, SLOT, 0, 0})},
        {"SetTool", [] { send_set_tool(TOOL_GRENADE); }, header({MSG_SET_TOOL, SLOT, TOOL_GRENADE})},
        {"BlockColor", [] { send_block_color(0x6F2F10); }, header({MSG_BLOCK_COLOR, SLOT, 0x10, 0x2F, 0x6F})},
    };
    for (const auto& c : cases) {
        c.send();
        // sent() also consumes what it returns, so each case sees its own packet alone. The count
        // is asserted because got[0] is read next, and it catches a sender that sends twice.
        std::vector<Packet> got = sent();
        ASSERT_EQ(got.size(), 1u) << c.name;
        EXPECT_EQ(got[0], c.bytes) << c.name;
    }
}

TEST_F(LocalMessagesTest, AChatLineGoesOutWithAtMost79Characters)
{
    // Of the 100 characters 79 go out, which with the head of 3 bytes and the closing zero makes a
    // packet of 83.
    const std::string long_line(100, 'x');
    send_chat_line(long_line.c_str(), CHAT_ALL);
    std::vector<Packet> got = sent();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], text_message({MSG_CHAT_MESSAGE, SLOT, CHAT_ALL}, std::string(79, 'x')));
}

TEST_F(LocalMessagesTest, TheJoinCarriesTeamZeroAndACutName)
{
    Player& p = players[SLOT];
    p.team = 0;
    p.weapon = WEAPON_SEMI;
    // Fifteen letters are the most the 16-byte name field holds beside its closing zero: they fill
    // bytes 12 to 26, and byte 27 stays 0.
    snprintf(p.name, sizeof p.name, "%s", "ABCDEFGHIJKLMNO");
    send_join_request();
    std::vector<Packet> got = sent();
    ASSERT_EQ(got.size(), 1u);
    ASSERT_EQ(got[0].size(), 28u);
    EXPECT_EQ(got[0][2], WEAPON_SEMI);
    EXPECT_EQ(got[0][11], 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&got[0][12])), "ABCDEFGHIJKLMNO");
    EXPECT_EQ(got[0][27], 0);
}

TEST_F(LocalMessagesTest, NothingGoesOutWithoutALocalSlot)
{
    // The connection stays up and only the slot is gone. sent() still gets its own markers
    // through, so an empty result means that nothing was queued, not that something was late.
    client_state.local_player = -1;
    send_input_data();
    send_hit(1, HIT_TORSO);
    send_chat_line("hello", CHAT_ALL);
    EXPECT_TRUE(sent().empty());
}
