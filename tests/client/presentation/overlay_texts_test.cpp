/*
 * Compares overlay texts pixel by pixel with the same texts drawn directly through the font
 * functions. A test draws with the code under test, calls keep_drawn to store that frame and clear
 * the surface, draws the expected texts and then asks same_as_drawn. The controls help is checked
 * by colour bounds instead. The countdown test also counts sound slots, so it starts and ends the
 * sound system itself.
 */
#include "client/presentation/overlay_texts.h"

#include <cstdio>

#include "engine/platform/sound.h"
#include "shared/language_text_names.h"
#include "shared/scoreboard.h"
#include "tests/client/presentation/drawing_fixture.h"

namespace {

constexpr uint32_t BACKGROUND = 0x202020;

// Texts are checked against the same font drawn by hand where the Parts
// put them: a frame drawn by the code under test, then the expected one.
class OverlayTextsTest : public DrawingTest {
protected:
    // The frame stored by keep_drawn, FRAME_W * FRAME_H pixels row after row.
    std::vector<uint32_t> drawn;

    void SetUp() override
    {
        DrawingTest::SetUp();
        fill(BACKGROUND);
    }

    void keep_drawn()
    {
        // The copy is taken as one block, which needs surface rows that follow each other without
        // padding.
        drawn.assign(frame_surface->pixels, frame_surface->pixels + FRAME_W * FRAME_H);
        fill(BACKGROUND);
    }

    bool same_as_drawn() const
    {
        // Covers the full frame, so a stray pixel far from the text fails the test as well.
        return std::equal(drawn.begin(), drawn.end(), frame_surface->pixels);
    }

    static void draw_red_centred(const char* text, int y)
    {
        Font* font = get_font(FONT_FIXEDSYS_36);
        draw_text_shadowed(font, frame_surface, text, (FRAME_W - text_width(font, text)) / 2, y, 0xFF0000);
    }

    // Counts slots that hold a buffer, so the result is the number of sounds started only if the
    // slots were empty before.
    static int count_voices_used()
    {
        int n = 0;
        for (int i = 0; i < SOUND_SLOTS; i++) {
            SoundSlotInfo info;
            if (get_sound_slot(i, &info) && info.buffer != 0)
                n++;
        }
        return n;
    }
};

TEST_F(OverlayTextsTest, TheCountdownShowsFiveToOneAndBeepsThreeTimes)
{
    // Restarting the sound system empties the slots, so earlier sounds cannot enter the count.
    release_sound();
    ASSERT_EQ(init_sound(), 1);
    const int64_t respawn = 105;
    char expected[16] = "";
    // Steps of 0.05 s give about 20 drawings for a full second, which shows that a number beeps
    // once and not at each drawing.
    for (int step = 0; step <= 100; step++) {
        game_time = 100.3 + step * 0.05; // killed at 100.3: 5, 4, 3, 2, 1, then nothing
        draw_respawn_countdown(respawn);
        keep_drawn();
        // The number is the remaining time plus one, cut to an integer: at 100.3 it is (int)5.7 =
        // 5, at 104.9 (int)1.1 = 1. From 105 on no number is drawn, but the caption stays.
        const int n = game_time < 105.0 ? (int)(105.0 - game_time + 1.0) : 0;
        draw_red_centred(get_language_string(TEXT_RESPAWN_COUNTDOWN), FRAME_H / 2);
        if (n > 0) {
            snprintf(expected, sizeof expected, "%d", n);
            Font* font = get_font(FONT_FIXEDSYS_36);
            draw_text_shadowed(font, frame_surface, expected, FRAME_W / 2 - text_width(font, expected) / 2,
                               FRAME_H / 2 + font_height(font), 0xFF0000);
        }
        ASSERT_TRUE(same_as_drawn()) << "at " << game_time;
        fill(BACKGROUND);
    }
    EXPECT_EQ(count_voices_used(), 3) << "at 3, 2 and 1";
    SoundSlotInfo info;
    ASSERT_TRUE(get_sound_slot(0, &info));
    // A gain of -20 dB is 10^(-20/20) = 0.1.
    EXPECT_NEAR(info.gain, 0.1f, 1e-4) << "at -20 dB";
    EXPECT_EQ(client_state.last_beep, 1);
    release_sound();
}

TEST_F(OverlayTextsTest, TheQuitPromptStandsAtAThirdOfTheHeight)
{
    draw_quit_prompt();
    keep_drawn();
    // 600 / 3 = 200.
    draw_red_centred(get_language_string(TEXT_QUIT_PROMPT), 200);
    EXPECT_TRUE(same_as_drawn());
    EXPECT_GE(find_color(0xFF0000).top, 200);
}

TEST_F(OverlayTextsTest, TerritoryScoresAreCountedAnewFromTheOwners)
{
    match_state.mode = MODE_TC;
    match_state.mode_object_count = 6;
    const int32_t owners[6] = {0, 0, 1, TEAM_NEUTRAL, TEAM_NEUTRAL, 7};
    for (int i = 0; i < 6; i++)
        mode_objects[i].owner = owners[i];
    // Stale scores that drawing must replace: the owners give team 0 two territories and team 1
    // one, out of 6.
    match_state.team_score[0] = 40, match_state.team_score[1] = -3;
    draw_team_scores(152, 114);
    keep_drawn();
    EXPECT_EQ(match_state.team_score[0], 2);
    EXPECT_EQ(match_state.team_score[1], 1) << "an owner that is no team counts for nobody";
    Font* font = get_font(FONT_FIXEDSYS_36);
    draw_text_shadowed(font, frame_surface, "2-6", 152, 114, TEAM_0_COLOR & 0xFFFFFF);
    // The right score is aligned by its end, 152 pixels from the right edge, so its start depends
    // on the text's width.
    draw_text_shadowed(font, frame_surface, "1-6", FRAME_W - 152 - text_width(font, "1-6"), 114,
                       TEAM_1_COLOR & 0xFFFFFF);
    EXPECT_TRUE(same_as_drawn());

    match_state.mode = MODE_CTF;
    match_state.capture_limit = 3;
    // In this mode the scores are shown as they stand, against the capture limit.
    match_state.team_score[0] = 1, match_state.team_score[1] = 2;
    // The expected picture of the first half is still on the frame and would otherwise show
    // through.
    fill(BACKGROUND);
    draw_team_scores(152, 114);
    keep_drawn();
    draw_text_shadowed(font, frame_surface, "1-3", 152, 114, TEAM_0_COLOR & 0xFFFFFF);
    draw_text_shadowed(font, frame_surface, "2-3", FRAME_W - 152 - text_width(font, "2-3"), 114,
                       TEAM_1_COLOR & 0xFFFFFF);
    EXPECT_TRUE(same_as_drawn());
}

TEST_F(OverlayTextsTest, ScoreColumnsListATeamInScoreOrder)
{
    struct Slot {
        int slot, team, score;
        // The players of team 1 and of no team have the highest scores, so a column that failed to
        // filter would list them first.
        const char* name;
    } slots[] = {{2, 0, 5, "low"}, {7, 0, 9, "high"}, {4, 1, 20, "other"}, {6, TEAM_NONE, 30, "none"}};
    for (const Slot& s : slots)
        init_player_slot(&players[s.slot], TOOL_WEAPON, WEAPON_SEMI, s.slot, s.team, s.score, DEFAULT_BLOCK_COLOR,
                         s.name);
    // The order is worked out before the column is drawn: slot 7 with 9 points goes above slot 2
    // with 5.
    sort_scoreboard(match_state.score_order);
    draw_score_column(0, 72, 174, 30, 100, 0);
    keep_drawn();
    Font* font = get_font(FONT_FIXEDSYS_12);
    const int row = font_height(font) + 1;
    draw_text_colored(font, frame_surface, 72, 174, "7", 0xFFFFFF);
    // Names start at 72 + 30 = 102, after the 30-pixel number column.
    draw_text_colored(font, frame_surface, 102, 174, "high", 0xFFFFFF);
    draw_text_colored(font, frame_surface, 72, 174 + row, "2", 0xFFFFFF);
    draw_text_colored(font, frame_surface, 102, 174 + row, "low", 0xFFFFFF);
    EXPECT_TRUE(same_as_drawn()) << "no kills column at width 0; the others' players not listed";
}

TEST_F(OverlayTextsTest, TheControlsHelpListsSixteenRowsUnderItsTitle)
{
    draw_controls_help(100, 180);
    ScreenBox title = find_color(0xFFFF00), rows = find_color(0x858585);
    ASSERT_FALSE(title.empty());
    ASSERT_FALSE(rows.empty());
    EXPECT_GE(title.top, 180);
    EXPECT_GE(rows.top, 180 + line_height(FONT_FIXEDSYS_18));
    // The lowest ink must fall inside the sixteenth row: above the end of 16 rows and below the
    // end of 15.
    EXPECT_LT(rows.bottom, 180 + line_height(FONT_FIXEDSYS_18) + 16 * line_height(FONT_FIXEDSYS_12));
    EXPECT_GT(rows.bottom, 180 + line_height(FONT_FIXEDSYS_18) + 15 * line_height(FONT_FIXEDSYS_12));
    EXPECT_GE(rows.left, 100);
}

} // namespace
