// Chat through the real server: who hears which type, the length bound,
// and the flood limit.
#include "tests/e2e/chat_fixture.h"

#include <cstring>

namespace {

using ChatE2e = ChatTest;

std::vector<uint8_t> chat_bytes(int type, const std::string& text, size_t length)
{
    std::vector<uint8_t> bytes(length, 0);
    bytes[0] = MSG_CHAT_MESSAGE;
    bytes[2] = (uint8_t)type;
    memcpy(bytes.data() + 3, text.data(), std::min(text.size(), length - 3));
    return bytes;
}

} // namespace

// Bots 2 and 3 in team 0, bot 4 in team 1, bot 5 without a team.
TEST_F(ChatE2e, EachTypeReachesItsListenersWithTheSendersSlot)
{
    start();
    ASSERT_EQ(join(2, 0), 0);
    ASSERT_EQ(join(3, 0), 0);
    ASSERT_EQ(join(4, 1), 0);
    ASSERT_EQ(load(5), 0);
    const std::string longest(109, 'a');
    const struct {
        const char* name;
        int sender;
        std::vector<uint8_t> bytes;
        bool team_0, team_1; // heard by bot 3, by bot 4
        std::string text;    // as relayed
    } cases[] = {
        {"to all", 2, chat_bytes(CHAT_ALL, "hello", 9), true, true, "hello"},
        {"to the team", 2, chat_bytes(CHAT_TEAM, "ours", 8), true, false, "ours"},
        {"system type", 2, chat_bytes(CHAT_SYSTEM, "fake", 8), false, false, ""},
        {"type 0", 2, chat_bytes(0, "zero", 8), false, false, ""},
        {"109 characters", 2, chat_bytes(CHAT_ALL, longest, 113), true, true, longest},
        {"114 bytes", 2, chat_bytes(CHAT_ALL, longest + "b", 114), false, false, ""},
        {"no NUL", 2, chat_bytes(CHAT_ALL, std::string(110, 'c'), 113), true, true, std::string(109, 'c')},
        {"a command", 2, chat_bytes(CHAT_ALL, "/nothing 1", 14), false, false, ""},
        {"no team, to all", 5, chat_bytes(CHAT_ALL, "watching", 12), true, true, "watching"},
        {"no team, to the team", 5, chat_bytes(CHAT_TEAM, "nobody", 10), false, false, ""},
    };
    size_t seen_by_2 = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = c.bytes;
        bytes[1] = 31; // a slot that is not his
        size_t from_3 = mark(3), from_4 = mark(4);
        bot_send_raw(bot(c.sender), bytes.data(), bytes.size());
        // The marker goes out after the case, so its relay comes after the case's.
        settle(c.sender, 3, c.sender == 5);
        settle(c.sender, 4, c.sender == 5);
        std::vector<ChatLine> heard_3 = chat_lines(3, from_3), heard_4 = chat_lines(4, from_4);
        ASSERT_EQ(heard_3.size(), c.team_0 ? 1u : 0u);
        ASSERT_EQ(heard_4.size(), c.team_1 ? 1u : 0u);
        for (const ChatLine& line : c.team_0 ? heard_3 : heard_4) {
            EXPECT_EQ(line.player, slot(c.sender));
            EXPECT_EQ(line.type, bytes[2]);
            EXPECT_EQ(line.text, c.text);
            EXPECT_EQ(line.length, c.text.size() + 4);
        }
        seen_by_2 += c.team_0;
    }
    // The joined sender hears himself; the player without a team hears nothing.
    chat(3, CHAT_ALL, "last");
    ASSERT_TRUE(wait_until([&] { return chat_lines(2).size() == seen_by_2 + 1; }));
    EXPECT_TRUE(chat_lines(5).empty());
}

// The twelfth chat message before the counter falls kicks: too long ones
// and commands count as well, and the kicked address gets no answer.
TEST_F(ChatE2e, TwelfthMessageKicksAndEveryMessageCounts)
{
    start();
    ASSERT_EQ(join(2, 0), 0);
    ASSERT_EQ(join(3, 1), 0); // listens
    int kicked = slot(2);
    std::vector<uint8_t> over_long = chat_bytes(CHAT_ALL, "too long", 114);
    for (int i = 0; i < 4; i++)
        bot_send_raw(bot(2), over_long.data(), over_long.size());
    for (int i = 0; i < 4; i++)
        chat(2, CHAT_ALL, "/help");
    for (const char* text : {"one", "two", "three", "twelfth"})
        chat(2, CHAT_ALL, text);
    ASSERT_GE(wait_for(3, MSG_PLAYER_LEFT, 0), 0);
    std::vector<ChatLine> heard = chat_lines(3);
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[2].text, "three");
    ASSERT_FALSE(find_bot_messages(bot(3), MSG_PLAYER_NOTICE).empty());
    EXPECT_EQ(find_bot_messages(bot(3), MSG_PLAYER_NOTICE)[0]->bytes,
              (std::vector<uint8_t>{MSG_PLAYER_NOTICE, (uint8_t)kicked, TEXT_PLAYER_KICKED}));
    EXPECT_NE(wait_for_output(&server, message_of(TEXT_PLAYER_KICKED, "bot"), E2E_WAIT_MS), std::string::npos);
    bot_abandon(bot(2));
    EXPECT_EQ(try_connect_from(2), CONNECT_UNANSWERED);
}
