/*
 * Draws the menu screens in two layers: pictures, figures and guns go into the locked frame
 * buffer, then texts go to frame_surface after the unlock. draw_splash passes the locked pixels to
 * voxsetframebuffer itself; the other drawing here relies on a frame bound earlier. The frame is
 * locked anew for each picture or group of models, and a failed lock skips just that part, so the
 * menu texts still appear. The scoreboard sorts the shared score order before its two columns read
 * it.
 */
#include "client/presentation/menu_screens.h"

#include <cstring>

#include "client/game/client_config.h"
#include "client/game/client_state.h"
#include "client/game/game_modes.h"
#include "client/game/hud_images.h"
#include "client/game/voxel_models.h"
#include "client/presentation/fonts.h"
#include "client/presentation/overlay_texts.h"
#include "client/presentation/player_models.h"
#include "engine/platform/frame_buffer.h"
#include "engine/render/draw_2d.h"
#include "engine/render/draw_sprite.h"
#include "engine/render/render_target.h"
#include "engine/render/render_view.h"
#include "engine/render/rotate_axes.h"
#include "shared/clock.h"
#include "shared/language.h"
#include "shared/language_text_names.h"
#include "shared/scoreboard.h"

namespace {

constexpr uint32_t MENU_TEXT_COLOR = 0x00FF0000;

void draw_splash_picture(const uint32_t* picture, int32_t centre_x, int32_t centre_y, int32_t zoom)
{
    // A null picture draws nothing. Positions and zoom are 16.16 fixed point, hence the shifts by
    // 16; the picture's own middle is placed on the given centre.
    if (picture)
        draw_image(picture, SPLASH_WIDTH * 4, SPLASH_WIDTH, SPLASH_HEIGHT, (SPLASH_WIDTH / 2) << 16,
                   (SPLASH_HEIGHT / 2) << 16, centre_x << 16, centre_y << 16, zoom, zoom, 0xFFFFFFFF);
}

// Where x lies on a menu text: its left end, its middle or its right end.
enum TextAnchor { ANCHOR_LEFT, ANCHOR_CENTRE, ANCHOR_RIGHT };

void draw_menu_text(int font_id, const char* text, TextAnchor anchor, int x, int y)
{
    Font* font = get_font(font_id);
    int width = text_width(font, text);
    // For a text 100 pixels wide and x = 400, the left edge is 400, 350 or 300 for the left,
    // centre and right anchors.
    int left = anchor == ANCHOR_LEFT ? x : anchor == ANCHOR_CENTRE ? x - width / 2 : x - width;
    draw_text_colored(font, frame_surface, left, y, text, MENU_TEXT_COLOR);
}

int screen_w()
{
    return client_config.screen_width;
}

int screen_h()
{
    return client_config.screen_height;
}

// A team's name, cut to its field whatever the record holds.
void get_team_name(int team, char name[TEAM_NAME_SIZE])
{
    // The length is bounded first, so a name that fills its field without a terminator is not read
    // past its end.
    const size_t length = strnlen(teams[team].name, TEAM_NAME_SIZE - 1);
    memcpy(name, teams[team].name, length);
    name[length] = 0;
}

} // namespace

void draw_splash()
{
    uint32_t* pixels = nullptr;
    int pitch = 0;
    if (!lock_frame_buffer(&pixels, &pitch))
        return;
    // Binds the frame just locked, which must come before the picture is drawn into it.
    voxsetframebuffer(pixels, pitch, screen_w(), screen_h());
    // 0xB333 / 65536 is about 0.7, so an 800 x 600 picture covers about 560 x 420 pixels.
    draw_splash_picture(hud_images.splash_image, screen_w() / 2, screen_h() / 2 - 50, 0xB333);
    unlock_frame_buffer();
}

void draw_logo(const uint32_t* picture)
{
    if (!lock_frame_buffer(nullptr, nullptr))
        return;
    // 0x4CCC / 65536 is about 0.3, which makes 800 x 600 about 240 x 180. On a screen 600 high the
    // centre is at y = 90, so the picture just reaches the top edge.
    draw_splash_picture(picture, screen_w() / 2, (int)(screen_h() * 0.15f), 0x4CCC);
    unlock_frame_buffer();
}

void draw_team_select()
{
    const int w = screen_w(), h = screen_h();
    int xm = (int)(w * 0.1f);
    int y = (int)(h * 0.85f);
    if (lock_frame_buffer(nullptr, nullptr)) {
        const float position[3] = {0, 0, 0}, right[3] = {-1, 0, 0}, down[3] = {0, 0, 1}, forward[3] = {0, 1, 0};
        // The camera sits at the origin and looks along +y with z pointing down. Its right is -x,
        // so the figure at x = 1.7 stands on the left, above team 0's text.
        set_camera(position, right, down, forward, (float)(w >> 1), (float)(h >> 1), (float)(w >> 1));
        const float angles_0[3] = {0, 0.2f, -0.5f}, place_0[3] = {1.7f, 3.0f, 0.8f};
        const float angles_1[3] = {0, 0.2f, 0.5f}, place_1[3] = {-1.7f, 3.0f, 0.8f};
        draw_menu_figure(0, angles_0, place_0);
        draw_menu_figure(1, angles_1, place_1);
        unlock_frame_buffer();
    }
    char name[TEAM_NAME_SIZE];
    get_team_name(0, name);
    draw_menu_text(FONT_FIXEDSYS_12, get_language_string(TEXT_TEAM_MENU_LEFT, name), ANCHOR_LEFT, xm, y);
    get_team_name(1, name);
    draw_menu_text(FONT_FIXEDSYS_12, get_language_string(TEXT_TEAM_MENU_RIGHT, name), ANCHOR_RIGHT, w - xm, y);
}

void draw_weapon_select()
{
    const int w = screen_w(), h = screen_h();
    int xm = (int)(w * 0.05f);
    int y = (int)(h * 0.9f);
    if (lock_frame_buffer(nullptr, nullptr)) {
        Sprite gun = {};
        gun.axis_x[0] = -0.0005f;
        gun.axis_y[2] = 0.0005f;
        gun.axis_z[1] = 0.0005f;
        // The axes are built afresh on each call and turned by the clock, so the guns spin without
        // rounding errors adding up.
        rotate_axes(gun.axis_x, gun.axis_y, gun.axis_z, (float)game_time, 0, 0);
        const struct {
            float x;
            int32_t model;
        } guns[3] = {{-0.017f, MODEL_SEMI}, {0.017f, MODEL_SHOTGUN}, {0, MODEL_SMG}};
        // One sprite serves all three guns, with only its place and model changed. No camera is
        // set here, so the one set last decides the view.
        for (const auto& g : guns) {
            gun.position[0] = g.x;
            gun.position[1] = 0.015f;
            gun.position[2] = 0.03f;
            gun.model = model_table[g.model];
            draw_sprite(&gun, 0, nullptr);
        }
        unlock_frame_buffer();
    }
    draw_menu_text(FONT_ARCADE_12, get_language_string(TEXT_WEAPON_MENU_RIFLE), ANCHOR_LEFT, xm, y);
    draw_menu_text(FONT_ARCADE_12, get_language_string(TEXT_WEAPON_MENU_SMG), ANCHOR_CENTRE, w / 2, y);
    draw_menu_text(FONT_ARCADE_12, get_language_string(TEXT_WEAPON_MENU_SHOTGUN), ANCHOR_RIGHT, w - xm, y);
}

void draw_scoreboard(const uint32_t* logo)
{
    const float W = (float)screen_w(), H = (float)screen_h();
    int a = (int)(W * 0.19f);
    // On a screen 600 high, top is 6 + 108 = 114 and the columns start at c = 60 + 114 = 174.
    int top = (int)(H * 0.01f + 128 - 20);
    int b = (int)(W * 0.09f);
    int c = (int)(H * 0.1f + top);
    Font* font = get_font(FONT_FIXEDSYS_12);
    // The fields are 3, 16 and 2 letters G wide, so the columns follow the font instead of fixed
    // pixel sizes.
    int id_width = text_width(font, "GGG");
    int name_width = text_width(font, "GGGGGGGGGGGGGGGG");
    int kills_width = text_width(font, "GG");
    if (logo)
        draw_logo(logo);
    draw_team_scores(a, top);
    // Must run before the columns are drawn, since draw_score_column walks score_order as it
    // stands.
    sort_scoreboard(match_state.score_order);
    draw_score_column(0, b, c, id_width, name_width, kills_width);
    // Taking all three widths off the right side leaves the same margin b there as the first
    // column has on the left.
    draw_score_column(1, screen_w() - b - id_width - name_width - kills_width, c, id_width, name_width, kills_width);
    if (client_state.map_notice_end > game_time)
        draw_center_text(get_language_string(TEXT_NEW_MAP_NOTICE), frame_surface);
}

void draw_splash_help()
{
    draw_scoreboard(hud_images.splash_image);
    // Centres the whole help block: draw_controls_help puts its values 12 letters G plus 10 pixels
    // from x, which leaves 9 letters for the values.
    const int x = (screen_w() - text_width(get_font(FONT_FIXEDSYS_12), "GGGGGGGGGGGGGGGGGGGGG") - 10) / 2;
    draw_controls_help(x, (int)(screen_h() * 0.3f));
}
