// Chat, notices and map-change texts into the chat log.
#include "tests/client/game/game_fixture.h"

#include <cstring>

#include "client/presentation/message_log.h"
#include "shared/player.h"

namespace {

// Gives the tests two senders: slot 5 is on team 1 with a plain name, slot 9 has no team and a
// name made of printf conversions. If a name were used as a format string, its line would not come
// out letter for letter.
class TextMessagesTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        add_player(5, 1, "Gus");
        init_player_slot(&players[9], TOOL_WEAPON, 0, 9, TEAM_NONE, 0, 0x7F7F7F, "%s%n");
    }

    // Copies the text through "%s", so conversions in it reach the message unchanged, and a text
    // longer than the field is cut with its terminator kept.
    int chat(uint8_t player, uint8_t type, const char* text)
    {
        ChatMessage m = make_record<ChatMessage>(MSG_CHAT_MESSAGE);
        m.player = player;
        m.type = type;
        snprintf(m.text, sizeof m.text, "%s", text);
        return send(m);
    }
};

} // namespace

TEST_F(TextMessagesTest, ChatLinesByType)
{
    chat(5, CHAT_ALL, "hi all");
    EXPECT_EQ(chat_line(), "Gus (Green) : hi all");
    EXPECT_EQ(chat_kind(), LINE_CHAT);
    chat(5, CHAT_TEAM, "hi team %s");
    EXPECT_EQ(chat_line(), "Gus : hi team %s");
    // The kind follows the sender's team, here team 1, while the line itself leaves the team name
    // out.
    EXPECT_EQ(chat_kind(), LINE_TEAM_1);
    // A sender without a team: empty brackets, and a team line not drawn.
    chat(9, CHAT_ALL, "%n%n");
    EXPECT_EQ(chat_line(), "%s%n () : %n%n");
    chat(9, CHAT_TEAM, "x");
    EXPECT_EQ(chat_kind(), TEAM_NONE);
    chat(MESSAGE_NO_PLAYER, CHAT_SYSTEM, "server says");
    EXPECT_EQ(chat_line(), "server says");
    EXPECT_EQ(chat_kind(), LINE_SYSTEM);
    chat(5, CHAT_SYSTEM, "as well");
    EXPECT_EQ(chat_line(), "as well");
}

// The server picks a text from a short list; the argument each takes is
// the list's, not the server's.
TEST_F(TextMessagesTest, NoticesOfTheKnownTexts)
{
    struct Case {
        uint8_t id, player, text;
        const char* line;
    };
    // Texts 40 and 51 take the player's name, 54 and 56 the slot number, 27 and 91 nothing; 91
    // gives the same line under both message ids.
    const Case cases[] = {
        {MSG_NOTICE, MESSAGE_NO_PLAYER, 91, "The kick vote failed."},
        {MSG_PLAYER_NOTICE, 5, 91, "The kick vote failed."},
        {MSG_PLAYER_NOTICE, 5, 27, "You are now an administrator."},
        {MSG_PLAYER_NOTICE, 5, 40, "Gus was kicked."},
        {MSG_PLAYER_NOTICE, 9, 51, "%s%n was banned."},
        {MSG_PLAYER_NOTICE, 9, 54, "Player #9 was banned."},
        {MSG_PLAYER_NOTICE, 5, 56, "Player #5 was kicked."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(send(NoticeMessage{c.id, c.player, c.text}), GAME_MESSAGE_APPLIED) << (int)c.text;
        EXPECT_EQ(chat_line(), c.line);
        EXPECT_EQ(chat_kind(), LINE_SYSTEM);
    }
    EXPECT_EQ(send(NoticeMessage{MSG_PLAYER_NOTICE, 5, 42}), GAME_MESSAGE_DROPPED) << "not a notice";
}

TEST_F(TextMessagesTest, MapChangeNoticeNamesTheMapAndTheSeconds)
{
    MapChangeNotice m = make_record<MapChangeNotice>(MSG_MAP_CHANGE_NOTICE);
    m.seconds = 10;
    // snprintf turns %%d into %d, so the name that is sent holds a conversion that must show up as
    // plain text.
    snprintf(m.name, sizeof m.name, "harbour %%d");
    send(m);
    EXPECT_EQ(chat_line(), "Map changes to harbour %d in 10 seconds.");
    EXPECT_EQ(chat_kind(), LINE_SYSTEM);
}
