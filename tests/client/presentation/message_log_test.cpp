/*
 * Pushes lines into the chat log and the kill feed, draws both and looks for each line's colour in
 * the row where it should stand. Index 0 holds the newest line and is drawn in the top row, with
 * rows 10 pixels apart. Expiry hangs on game_time, which the tests move by hand between drawings.
 */
#include "client/presentation/message_log.h"

#include <string>

#include "engine/render/draw_2d.h"
#include "tests/client/presentation/drawing_fixture.h"

namespace {

constexpr uint32_t WHITE = 0xFFFFFF, RED = 0xFF0000;

class MessageLogTest : public DrawingTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first, then the locked buffer's pixels and pitch become the 2D
        // draw target that the log's texts go to. A failed ASSERT in SetUp keeps the test body
        // from running.
        DrawingTest::SetUp();
        uint32_t* pixels = nullptr;
        int pitch = 0;
        ASSERT_EQ(lock_frame_buffer(&pixels, &pitch), 1);
        set_draw_target(pixels, pitch, FRAME_W, FRAME_H);
        unlock_frame_buffer();
    }

    // A line's 8-pixel row from top, at x 12 onwards.
    static bool shows_in_row(uint32_t color, int top)
    {
        return !find_color(color, 0, 12, top, FRAME_W - 1, top + 7).empty();
    }
};

TEST_F(MessageLogTest, SevenPushesKeepTheNewestSixCutTo111)
{
    for (int i = 0; i < 7; i++)
        push_log_line(&chat_log, std::to_string(i).c_str(), LINE_CHAT);
    // Seven pushes into six lines drop the oldest, "0", and leave "6" to "1" at indexes 0 to 5.
    EXPECT_STREQ(chat_log.lines[0].text, "6");
    EXPECT_STREQ(chat_log.lines[5].text, "1");
    push_kill_line(std::string(150, 'k').c_str(), LINE_KILL_OTHER);
    EXPECT_EQ(strlen(kill_feed.lines[0].text), 111u);
    EXPECT_EQ(kill_feed.lines[0].expiry, game_time + 10);
}

TEST_F(MessageLogTest, LinesStandInTheirRowsInTheirKindsColours)
{
    // The last push takes the top row: "kill kind" 510, "no colour" 520, "white" 530, "team one"
    // 540, "oldest" 550.
    push_system_line("oldest");
    push_log_line(&chat_log, "team one", LINE_TEAM_1);
    push_log_line(&chat_log, "white", LINE_CHAT);
    push_log_line(&chat_log, "no colour", 9);
    push_log_line(&chat_log, "kill kind", LINE_KILL_TEAM_0);
    push_kill_line("killer of team 0", LINE_KILL_TEAM_0);
    push_kill_line("a chat kind", LINE_CHAT);
    push_kill_line("mine", LINE_KILL_OTHER);
    draw_chat_log();
    draw_kill_feed();
    // Chat, newest first from H - 90: the kinds without a colour keep
    // their rows (510, 520) empty.
    EXPECT_TRUE(shows_in_row(WHITE, 530));
    EXPECT_TRUE(shows_in_row(TEAM_1_COLOR, 540));
    EXPECT_TRUE(shows_in_row(RED, 550));
    EXPECT_TRUE(find_color(WHITE, 0, 0, 500, FRAME_W - 1, 529).empty());
    // The team 0 kill kind has a colour in the kill feed but none in the chat log.
    EXPECT_TRUE(find_color(TEAM_0_COLOR, 0, 0, 300, FRAME_W - 1, FRAME_H - 1).empty());
    // The kill feed from y 22.
    EXPECT_TRUE(shows_in_row(RED, 22));
    // Row 32 belongs to "a chat kind", which has no colour in the kill feed and so leaves a gap.
    EXPECT_TRUE(find_color(WHITE, 0, 0, 0, FRAME_W - 1, 100).empty());
    EXPECT_TRUE(shows_in_row(TEAM_0_COLOR, 42));
    EXPECT_GE(find_color(RED, 0, 0, 0, FRAME_W - 1, 100).left, 12);
}

TEST_F(MessageLogTest, ALineShowsUntilItsExpiryAndIsFreedAtTheNextDrawing)
{
    push_system_line("later");
    game_time = 101.0;
    push_system_line("first"); // expires at 111
    game_time = 110.0;
    draw_chat_log();
    EXPECT_TRUE(shows_in_row(RED, 510));
    EXPECT_TRUE(shows_in_row(RED, 520)) << "pushed at 100, drawn at its expiry 110";
    fill(0);
    // Just past 110 the older line goes, while the one pushed at 101 has until 111.
    game_time = 110.01;
    draw_chat_log();
    EXPECT_EQ(chat_log.lines[1].text[0], 0) << "freed";
    EXPECT_FALSE(shows_in_row(RED, 520));
    EXPECT_TRUE(shows_in_row(RED, 510)) << "a free line keeps its row";
}

TEST_F(MessageLogTest, TheChatPromptAndTypedTextStandAboveTheLog)
{
    client_state.chat_mode = 2;
    strcpy(client_state.chat_text, "hello_");
    draw_chat_log();
    EXPECT_TRUE(shows_in_row(WHITE, 490));
    EXPECT_TRUE(shows_in_row(WHITE, 500));
    fill(0);
    // chat_text still holds "hello_", so the mode alone must hide both the prompt and the typed
    // text.
    client_state.chat_mode = 0;
    draw_chat_log();
    EXPECT_TRUE(find_color(WHITE).empty());
}

} // namespace
