/*
 * Draws the menu screens and the scoreboard into an 800 x 600 frame and finds the results by
 * colour, so no stored picture is needed. In the team and weapon menus plain boxes of distinct
 * colours replace the models, and the bounds of a colour tell where its model landed. Menu texts
 * are found the same way through their red. Both of these menus are drawn after begin_menu_frame.
 */
#include "client/presentation/menu_screens.h"

#include "client/game/name_entry.h"
#include "shared/language_text_names.h"
#include "tests/client/presentation/drawing_fixture.h"

namespace {

constexpr uint32_t RED = 0xFF0000;

class MenuScreensTest : public DrawingTest {
protected:
    void SetUp() override
    {
        DrawingTest::SetUp();
        load_flat_map(60, 0x7F808080);
    }

    // The red menu texts of the line at y start at left and end at right_end
    // (within a glyph's cell: a glyph's ink need not fill its cell).
    static void expect_texts_between(int font_id, int y, int left, int right_end)
    {
        // Only the strip one line high is searched, so red elsewhere cannot widen the box. A
        // failed ASSERT here returns from this helper only; the calling test goes on.
        ScreenBox texts = find_color(RED, 0, 0, y, FRAME_W - 1, y + line_height(font_id) - 1);
        ASSERT_FALSE(texts.empty());
        const int cell = get_font(font_id)->cell_width;
        EXPECT_GE(texts.left, left);
        EXPECT_LT(texts.left, left + cell);
        EXPECT_LT(texts.right, right_end);
        EXPECT_GE(texts.right, right_end - cell);
        EXPECT_GE(texts.top, y);
    }

    // Every pixel that is not black.
    static ScreenBox find_ink()
    {
        // Relies on a default box whose edges start inverted, so that the first pixel found sets
        // all four.
        ScreenBox ink;
        for (int y = 0; y < FRAME_H; y++)
            for (int x = 0; x < FRAME_W; x++)
                if (pixel(x, y) != 0) {
                    ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
                    ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y);
                    ink.count++;
                }
        return ink;
    }
};

TEST_F(MenuScreensTest, SplashAndLogoSitWhereTheScreenSizePutsThem)
{
    ASSERT_NE(hud_images.splash_image, nullptr);
    draw_splash();
    EXPECT_EQ(pixel(119, 39), 0u);
    EXPECT_NE(pixel(121, 41), 0u) << "560 x 420 from (120, 40)";
    ScreenBox splash = find_ink();
    // Centred across 800 columns: (800 - 560) / 2 = 120, the last column is 120 + 559 = 679 and
    // the last row 40 + 419 = 459.
    EXPECT_EQ(splash.left, 120);
    EXPECT_EQ(splash.top, 40);
    EXPECT_EQ(splash.right, 679);
    EXPECT_EQ(splash.bottom, 459);

    // find_ink takes whatever is not black, so the splash must go before the logo is measured.
    fill(0);
    draw_logo(hud_images.splash_image);
    ScreenBox ink = find_ink();
    ASSERT_FALSE(ink.empty());
    EXPECT_GE(ink.left, 280);
    EXPECT_LE(ink.right, 519);
    EXPECT_LE(ink.bottom, 179);
}

TEST_F(MenuScreensTest, TheTeamMenuShowsBothFiguresAndTheirChoices)
{
    install_box(MODEL_PLAYERTORSO_B, 8, 4, 8, 4, 2, 0, 0x0000FE);
    install_box(MODEL_PLAYERTORSO_G, 8, 4, 8, 4, 2, 0, 0x00FE00);
    begin_menu_frame();
    draw_team_select();
    ScreenBox blue = find_color(0x0000FE, 2), green = find_color(0x00FE00, 2);
    ASSERT_FALSE(blue.empty());
    ASSERT_FALSE(green.empty());
    EXPECT_LT(blue.right, 400) << "team 0 on the left";
    EXPECT_GT(green.left, 400) << "team 1 on the right";

    // The margins mirror each other: 720 is 800 - 80.
    expect_texts_between(FONT_FIXEDSYS_12, (int)(FRAME_H * 0.85f), 80, 720);
}

TEST_F(MenuScreensTest, TheWeaponMenuTurnsItsThreeGunsOverTheirChoices)
{
    install_box(MODEL_SEMI, 20, 4, 4, 10, 2, 2, 0xFE0000);
    install_box(MODEL_SMG, 20, 4, 4, 10, 2, 2, 0x00FE00);
    install_box(MODEL_SHOTGUN, 20, 4, 4, 10, 2, 2, 0x0000FE);
    begin_menu_frame();
    // The guns turn with time, so the test draws them at one fixed moment.
    game_time = 0.3;
    draw_weapon_select();
    // The rifle's 0xFE0000 is within the tolerance of 2 from the texts' 0xFF0000, so its search
    // stops at row 500, above the red texts.
    ScreenBox rifle = find_color(0xFE0000, 2, 0, 0, FRAME_W - 1, 500), smg = find_color(0x00FE00, 2),
              shotgun = find_color(0x0000FE, 2);
    ASSERT_FALSE(rifle.empty());
    ASSERT_FALSE(smg.empty());
    ASSERT_FALSE(shotgun.empty());
    EXPECT_LT(rifle.right, smg.left) << "the rifle left, the gun of the middle text in the middle";
    EXPECT_LT(smg.right, shotgun.left);
    EXPECT_GT(smg.top, 300) << "just below the centre";

    const int y = (int)(FRAME_H * 0.9f);
    expect_texts_between(FONT_ARCADE_12, y, 40, 760);
    Font* font = get_font(FONT_ARCADE_12);
    const char* middle = get_language_string(TEXT_WEAPON_MENU_SMG);
    const int middle_left = 400 - text_width(font, middle) / 2;
    // The outer texts alone would satisfy the check above; this one needs red inside the span of
    // the centred middle text.
    EXPECT_FALSE(find_color(RED, 0, middle_left, y, middle_left + text_width(font, middle), y + 20).empty());
}

TEST_F(MenuScreensTest, TheScoreboardPutsTheTeamScoresAndTheNotice)
{
    match_state.mode = MODE_CTF;
    match_state.capture_limit = 3;
    draw_scoreboard(nullptr);
    ScreenBox left = find_color(TEAM_0_COLOR, 0, 0, 0, 399, FRAME_H - 1);
    ASSERT_FALSE(left.empty());
    EXPECT_GE(left.left, 152);
    EXPECT_LT(left.left, 152 + get_font(FONT_FIXEDSYS_36)->cell_width);
    EXPECT_GE(left.top, 114);
    // Proves the band empty first, so the red found after the second drawing can only be the
    // notice, although the frame is not cleared between.
    EXPECT_TRUE(find_color(RED, 0, 0, 300, FRAME_W - 1, 360).empty());

    client_state.map_notice_end = game_time + 1;
    draw_scoreboard(nullptr);
    EXPECT_FALSE(find_color(RED, 0, 0, 300, FRAME_W - 1, 360).empty()) << "the new map notice at half height";
}

} // namespace
