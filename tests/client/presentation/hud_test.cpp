/*
 * Draws each HUD element into an 800 x 600 frame and checks it by pixel: where a colour lies, how
 * many pixels have it, or whether the frame equals one drawn separately. The fixture loads a flat
 * map, places the local player and calls bind, which leaves a plain background and the HUD camera.
 * Tests then change the shared player, client and clock state and draw. A test that draws a second
 * case calls bind again first, or the pixels of the first would still be found.
 */
#include "client/presentation/hud_counters.h"
#include "client/presentation/view_model.h"

#include "client/presentation/bitmap_blit.h"
#include "client/presentation/map_image.h"
#include "engine/render/draw_2d.h"
#include "tests/client/presentation/drawing_fixture.h"

namespace {

constexpr uint32_t BACKGROUND = 0x404040;
constexpr int MX = 40, MY = 12; // 5 % and 2 % of 800 x 600

class HudTest : public DrawingTest {
protected:
    void SetUp() override
    {
        DrawingTest::SetUp();
        load_flat_map(60, 0x7F808080);
        // The player looks along -y, which is north. The damage test relies on this to know which
        // sources are ahead and which are to the right.
        place_local_player(256.5f, 256.5f, 57.5f, 0, -1);
        bind();
    }

    // A clear frame: nothing in the depth buffer, the background colour,
    // and the view-space camera of the HUD.
    static void bind()
    {
        uint32_t* pixels = nullptr;
        int pitch = 0;
        // ASSERT macros need a function that returns void. A failure here ends bind, not the test
        // that called it.
        ASSERT_EQ(lock_frame_buffer(&pixels, &pitch), 1);
        ASSERT_EQ(voxsetframebuffer(pixels, pitch, FRAME_W, FRAME_H), 0);
        // z grows downwards, so a camera at z -200 looking along -z faces away from the map and
        // render_view meets no voxels.
        const float above[3] = {256, 256, -200}, right[3] = {1, 0, 0}, up[3] = {0, 0, -1}, back[3] = {0, 1, 0};
        set_camera(above, right, back, up, 400, 300, 400);
        render_view(); // only sky up there
        unlock_frame_buffer();
        // After render_view, which would otherwise paint its sky over the background colour.
        fill(BACKGROUND);
        const float origin[3] = {0, 0, 0}, down[3] = {0, 1, 0}, ahead[3] = {0, 0, 1};
        // x right, y down, z ahead, with the middle of the frame at 400, 300.
        set_camera(origin, right, down, ahead, 400, 300, 400);
    }

    static int h36() { return line_height(FONT_FIXEDSYS_36); }

    // The counter text as the HUD should draw it, alone in the frame.
    static std::vector<uint32_t> expected_counter(const char* text, int right_end, int my, uint32_t color)
    {
        // The frame under test is saved, the text is drawn alone on a plain background and copied
        // out, then the frame is put back. This lets a test call it after drawing the HUD and
        // still compare the HUD's own pixels.
        std::vector<uint32_t> saved(frame_surface->pixels, frame_surface->pixels + FRAME_W * FRAME_H);
        fill(BACKGROUND);
        Font* font = get_font(FONT_FIXEDSYS_36);
        // The text is right-aligned: its start is right_end less its width. Its top is the frame
        // height less line height and margin, so with a margin of 12 the line ends at row 588.
        draw_text_shadowed(font, frame_surface, text, right_end - text_width(font, text), FRAME_H - h36() - my, color);
        std::vector<uint32_t> out(frame_surface->pixels, frame_surface->pixels + FRAME_W * FRAME_H);
        std::copy(saved.begin(), saved.end(), frame_surface->pixels);
        return out;
    }

    // The pixels left of x as drawn, against the expected frame.
    static int count_differences(const std::vector<uint32_t>& expected, int x_end)
    {
        // Compares the full height but only the columns before x_end, because the expected frame
        // holds the text without the icon that stands to its right.
        int n = 0;
        for (int y = 0; y < FRAME_H; y++)
            for (int x = 0; x < x_end; x++)
                n += pixel(x, y) != expected[(size_t)y * FRAME_W + x];
        return n;
    }
};

TEST_F(HudTest, HealthEndsAtTheMiddleWhiteOrRedBelowTwenty)
{
    players[0].health = 100;
    draw_health_hud();
    EXPECT_EQ(count_differences(expected_counter("100", 400, MY, 0xFFFFFF), 400), 0);
    ScreenBox text = find_color(0xFFFFFF, 0, 0, 0, 399, FRAME_H - 1);
    EXPECT_LE(text.right, 399);
    // 588 is 600 less the bottom margin of 12.
    EXPECT_GE(text.top, 588 - h36());
    ScreenBox icon = find_color(0xFFFFFF, 0, 400, 0, FRAME_W - 1, FRAME_H - 1);
    ASSERT_FALSE(icon.empty());
    EXPECT_GE(icon.left, 404);
    // The icon has its own height of 44, so its top may not be above 600 - 12 - 44 = 544.
    EXPECT_GE(icon.top, 600 - MY - 44);

    bind();
    // 19 is the highest value below the limit of twenty, so an off-by-one in the comparison shows
    // up here.
    players[0].health = 19;
    draw_health_hud();
    EXPECT_EQ(count_differences(expected_counter("19", 400, MY, 0xFF0000), 400), 0);
    EXPECT_TRUE(find_color(0xFFFFFF).empty());
    EXPECT_GE(find_color(0xFF0000, 0, 404, 544, FRAME_W - 1, FRAME_H - 1).count, 20) << "the icon turns red too";
}

TEST_F(HudTest, AnEmptyClipIsRedWithARedIcon)
{
    // The empty clip alone decides the colour: 40 rounds in reserve don't keep the counter yellow.
    players[0].clip = 0;
    players[0].reserve = 40;
    draw_ammo_hud();
    EXPECT_EQ(count_differences(expected_counter("0-40", FRAME_W - MX, MY, 0xFF0000), FRAME_W - MX), 0);
    ScreenBox icon = find_color(0xFF0000, 0, FRAME_W - MX, 0, FRAME_W - 1, FRAME_H - 1);
    ASSERT_FALSE(icon.empty());
    // The text ends at 800 - 40 = 760 and the icon starts at least 4 columns after it, the same
    // gap as beside the health counter.
    EXPECT_GE(icon.left, 764);
    EXPECT_GE(icon.top, 544);

    bind();
    players[0].clip = 10;
    players[0].weapon = 9; // no such gun: drawn as the rifle
    draw_ammo_hud();
    EXPECT_EQ(count_differences(expected_counter("10-40", FRAME_W - MX, MY, 0xFFFF00), FRAME_W - MX), 0);
}

TEST_F(HudTest, TheBlockToolShowsThePaletteAndRaisesItsCounter)
{
    client_state.selected_tool = TOOL_BLOCK;
    client_state.palette_index = 3;
    players[0].blocks = 37;
    client_state.game_time_ms = 0; // the white cursor frame
    draw_ammo_hud();
    // The palette fills the bottom right 64 x 64 pixels, from 736, 536, as 8 x 8 cells of 8
    // pixels. Cell 0 has its colour from 737, 537 inside a one-pixel border, and cell 63 ends next
    // to the frame's corner.
    EXPECT_EQ(pixel(737, 537), block_palette.colors[0]);
    EXPECT_EQ(pixel(799 - 1, 599 - 1), block_palette.colors[63]);
    EXPECT_EQ(pixel(735, 537), BACKGROUND) << "the palette is 64 pixels a side";
    EXPECT_EQ(pixel(736, 536), BACKGROUND) << "the cells' borders are clear";
    // Cell 3 starts at 736 + 3 * 8 = 760. The cursor is drawn on the border, which is otherwise
    // clear.
    EXPECT_EQ(pixel(760, 536), 0xFFFFFFu) << "the cursor on cell 3";
    // 6 % of the width, 48 pixels, on top of the usual 12 makes a margin of 60. The comparison
    // stops at column 736, where the palette begins.
    const int raised = MY + (int)(FRAME_W * 0.06f);
    EXPECT_EQ(count_differences(expected_counter("37", FRAME_W - MX, raised, 0xFFFF00), FRAME_W - 64), 0);

    bind();
    client_state.game_time_ms = 300;
    draw_ammo_hud();
    EXPECT_EQ(pixel(760, 536), 0u) << "the cursor blinks";
    bind();
    // A negative index names no cell, so the border where the cursor stood must show the
    // background again.
    client_state.palette_index = -1; // a colour picked from the map
    draw_ammo_hud();
    EXPECT_EQ(pixel(760, 536), BACKGROUND);
}

TEST_F(HudTest, TheBarFillsItsFraction)
{
    struct Case {
        // The bar is 440 columns wide from 180 and 20 rows high from 450. Half of it is 220
        // columns, so the last filled one is 180 + 220 - 1 = 399. Fractions above 1 fill the whole
        // bar, and NAN counts as empty.
        float fraction;
        int fill_right; // last filled column, -1 none
    } cases[] = {{0.5f, 399}, {0.0f, -1}, {1.0f, 619}, {3.0f, 619}, {NAN, -1}};
    for (const Case& c : cases) {
        bind();
        draw_progress_bar(c.fraction, 0xFFFF0000, 0xFF0000FF);
        ScreenBox fill = find_color(0xFF0000), rest = find_color(0x0000FF);
        EXPECT_EQ(fill.empty() ? -1 : fill.right, c.fill_right) << c.fraction;
        // Fill and remainder together must cover the bar exactly, with no gap between them,
        // whatever the fraction.
        EXPECT_EQ(fill.count + rest.count, 440 * 20) << c.fraction;
        if (!fill.empty()) {
            EXPECT_EQ(fill.left, 180);
            EXPECT_EQ(fill.top, 450);
            EXPECT_EQ(fill.bottom, 469);
        }
    }
}

TEST_F(HudTest, TheDamageIndicatorPointsToTheSourceForHalfASecond)
{
    client_state.damage_indicator_end = game_time + 0.5;
    client_state.damage_source[0] = 256.5f, client_state.damage_source[1] = 200.0f; // ahead (north)
    draw_damage_indicator();
    ScreenBox ahead = find_color(0xE02828);
    ASSERT_FALSE(ahead.empty());
    EXPECT_LT(ahead.bottom, 300);
    EXPECT_NEAR((ahead.left + ahead.right) / 2, 400, 2);

    bind();
    client_state.damage_source[0] = 300.0f, client_state.damage_source[1] = 256.5f; // to the right
    draw_damage_indicator();
    ScreenBox right = find_color(0xE02828);
    ASSERT_FALSE(right.empty());
    EXPECT_GT(right.left, 400);
    EXPECT_NEAR((right.top + right.bottom) / 2, 300, 2);

    bind();
    // Just past the end time. The source is still set, so only the clock can hide the indicator.
    game_time = client_state.damage_indicator_end + 0.01;
    draw_damage_indicator();
    EXPECT_TRUE(find_color(0xE02828).empty());
}

TEST_F(HudTest, TheCrosshairIsA16PixelSquareAtTheCentre)
{
    std::vector<uint32_t> white(16 * 16, 0xFFFFFFFF);
    uint32_t* saved = hud_images.crosshair_image;
    // A solid white image makes the whole square countable: 16 x 16 = 256 pixels, from 400 - 8 to
    // 400 + 7 across.
    hud_images.crosshair_image = white.data();
    draw_scope_and_crosshair();
    // Put back before the checks, because the global would otherwise point into a vector that dies
    // with this test.
    hud_images.crosshair_image = saved;
    ScreenBox box = find_color(0xFFFFFF);
    EXPECT_EQ(box.left, 392);
    EXPECT_EQ(box.right, 407);
    EXPECT_EQ(box.top, 292);
    EXPECT_EQ(box.bottom, 307);
    EXPECT_EQ(box.count, 256);
}

TEST_F(HudTest, ATeammateUnderTheCrosshairIsNamed)
{
    // Fully transparent, so that the crosshair adds no pixels to the colour searches.
    std::vector<uint32_t> clear(16 * 16, 0);
    uint32_t* saved = hud_images.crosshair_image;
    hud_images.crosshair_image = clear.data();
    // The enemy has the lower slot and is also near the centre, so the search must pass over him
    // and still find the teammate.
    init_player_slot(&players[3], TOOL_WEAPON, WEAPON_SEMI, 3, 1, 0, DEFAULT_BLOCK_COLOR, "enemy");
    players[3].near_center = 1;
    init_player_slot(&players[5], TOOL_WEAPON, WEAPON_SEMI, 5, 0, 0, DEFAULT_BLOCK_COLOR, "ABCDEFGHIJKLMNOPQRS");
    players[5].near_center = 1;
    draw_scope_and_crosshair();
    hud_images.crosshair_image = saved;
    EXPECT_TRUE(find_color(TEAM_1_COLOR).empty()) << "an enemy is not named";
    ScreenBox name = find_color(TEAM_0_COLOR);
    ASSERT_FALSE(name.empty());
    // The 19-letter name is cut to 15 characters. At 6 pixels each that is 90 pixels, starting at
    // 400 - 45 = 355.
    EXPECT_NEAR(name.left, 355, 1) << "15 characters, centred";
    EXPECT_LT(name.right, 355 + 90);
    EXPECT_NEAR(name.top, 450, 1);
}

// First-person models in view space: a still player's held tool stays put,
// the tool strip only shows what he has left.
TEST_F(HudTest, TheToolStripShowsOnlyToolsWithSomethingLeft)
{
    // Each tool gets a box of its own colour, so a colour search tells which tools were drawn.
    install_box(MODEL_SPADE, 3, 3, 3, 1.5f, 1.5f, 1.5f, 0xFE0000);
    install_box(MODEL_BLOCK, 3, 3, 3, 1.5f, 1.5f, 1.5f, 0x7F7F7F);
    install_box(MODEL_SEMI, 3, 3, 3, 1.5f, 1.5f, 1.5f, 0x0000FE);
    install_box(MODEL_GRENADE, 3, 3, 3, 1.5f, 1.5f, 1.5f, 0xFEFE00);
    players[0].blocks = players[0].clip = players[0].reserve = players[0].grenades = 0;
    draw_tool_strip();
    EXPECT_FALSE(find_color(0xFE0000).empty()) << "the spade always";
    EXPECT_TRUE(find_color(0x0000FE).empty());
    EXPECT_TRUE(find_color(0xFEFE00).empty());

    bind();
    // The clip is still 0 from above: a single round in reserve is enough to show the gun.
    players[0].blocks = 5, players[0].reserve = 1, players[0].grenades = 1;
    client_state.block_color = 0x00FF00;
    client_state.selected_tool = TOOL_GRENADE;
    draw_tool_strip();
    ScreenBox spade = find_color(0xFE0000), gun = find_color(0x0000FE), grenade = find_color(0xFEFE00);
    ASSERT_FALSE(gun.empty());
    ASSERT_FALSE(grenade.empty());
    EXPECT_LT(spade.right, gun.left);
    EXPECT_GT(grenade.count, 2 * gun.count) << "the selected one is nearer";
    EXPECT_FALSE(find_color(0x00FF00).empty()) << "the block in the selected colour";
    // The tint must be back at this value after the strip, so that the block's green doesn't stay
    // in it.
    EXPECT_EQ(sprite_tint, 0x7F7F7Fu);

    bind();
    client_state.selected_tool = TOOL_SPADE;
    // Both draws start from the same sprite position, so a difference between the frames can only
    // come from the clocks moving on.
    view_sprite.position[0] = view_sprite.position[1] = 0;
    draw_view_model();
    std::vector<uint32_t> first(frame_surface->pixels, frame_surface->pixels + FRAME_W * FRAME_H);
    // A wide tolerance, since the light changes the model's colour from the pure 0xFE0000 it was
    // built with.
    EXPECT_GT(find_color(0xC00000, 0x40).count, 100) << "the spade, lit from where the player looks";
    bind();
    view_sprite.position[0] = view_sprite.position[1] = 0;
    game_time += 0.3;
    client_state.game_time_ms += 300;
    draw_view_model();
    EXPECT_EQ(std::vector<uint32_t>(frame_surface->pixels, frame_surface->pixels + FRAME_W * FRAME_H), first)
        << "standing still, the spade does not move";
}

TEST_F(HudTest, TheHeldBlockTakesTheSelectedColourInTheLight)
{
    // The model is grey, so any green in the frame comes from the selected block colour.
    install_box(MODEL_BLOCK, 8, 8, 8, 4, 4, 4, 0x7F7F7F);
    client_state.selected_tool = TOOL_BLOCK;
    client_state.block_color = 0x00FF00;
    view_sprite.position[0] = view_sprite.position[1] = 0;
    draw_view_model();
    EXPECT_GT(find_color(0x00C000, 0x40).count, 100);
}

// The HUD's places follow the screen size and the font's height, at the
// default frame and the largest.
TEST_F(HudTest, TheLayoutFollowsTheScreenSize)
{
    const int sizes[][2] = {{800, 600}, {1280, 960}};
    // A copy of the whole surface, since the loop points the shared one at buffers that last for
    // one round only. It is put back after the loop.
    Surface saved = *frame_surface;
    for (const auto& size : sizes) {
        const int w = size[0], h = size[1];
        std::vector<uint32_t> pixels((size_t)w * h, BACKGROUND);
        *frame_surface = {pixels.data(), w * 4, w, h};
        // The surface, the draw target and the configured screen size must all describe the same
        // buffer. The pitch is in bytes, 4 per pixel.
        set_draw_target(pixels.data(), w * 4, w, h);
        client_config.screen_width = w, client_config.screen_height = h;
        // pixel() and find_color read the frame surface, now this buffer.
        auto find = [&](uint32_t color, int x0, int y0, int x1, int y1) {
            return find_color(color, 0, x0, y0, x1, y1);
        };
        players[0].health = 100;
        draw_health_hud();
        draw_progress_bar(0.5f, 0xFFFF0000, 0xFF0000FF);
        // One flat colour, so the edges of the green area are the edges of the minimap's picture.
        std::fill(map_image, map_image + MAP_IMAGE_SIZE * MAP_IMAGE_SIZE, 0x7F00FF00u);
        draw_minimap();
        ScreenBox health = find(0xFFFFFF, 0, 0, w / 2 - 1, h - 1);
        ASSERT_FALSE(health.empty()) << w;
        const int my = (int)(h * 0.02f);
        EXPECT_LE(health.right, w / 2 - 1) << w;
        EXPECT_GE(health.top, h - my - h36()) << w;
        EXPECT_LT(health.bottom, h - my) << w;
        // 55 % of the width: 440 of 800, or 704 of 1280. The wider bar then runs from 288 to 991.
        const int bar = (int)(w * 0.55f);
        ScreenBox fill = find(0xFF0000, 0, 0, w - 1, h - 1), rest = find(0x0000FF, 0, 0, w - 1, h - 1);
        EXPECT_EQ(fill.left, (w - bar) / 2) << w;
        EXPECT_EQ(rest.right, (w - bar) / 2 + bar - 1) << w;
        EXPECT_EQ(fill.top, (int)(h * 0.75f)) << w;
        ScreenBox minimap = find(0x00FF00, 0, 0, w - 1, h - 1);
        // The minimap doesn't scale. It stays 127 pixels a side and keeps its distance from the
        // top right corner, so at 1280 it spans columns 1138 to 1264.
        EXPECT_EQ(minimap.left, w - 142) << w;
        EXPECT_EQ(minimap.right, w - 16) << w;
        EXPECT_EQ(minimap.top, 16) << w;
        EXPECT_EQ(minimap.bottom, 142) << w;
    }
    *frame_surface = saved;
}

} // namespace
