/*
 * Draws what belongs to the local player's own view: scope or crosshair, teammate name, tool strip
 * and held tool. The models share view_sprite: its axes are reset, turned and then drawn with a
 * position in view space. The held tool starts from the position left in view_sprite, so the order
 * of the drawings matters. Colour goes through the global sprite_tint, which is put back to
 * neutral after a tinted model. Without a local player nothing is drawn.
 */
#include "client/presentation/view_model.h"

#include <cmath>
#include <cstring>

#include "client/game/client_config.h"
#include "client/game/client_state.h"
#include "client/game/game_modes.h"
#include "client/game/hud_images.h"
#include "client/game/voxel_models.h"
#include "client/presentation/drawn_state.h"
#include "client/presentation/ground_light.h"
#include "engine/render/draw_2d.h"
#include "engine/render/draw_sprite.h"
#include "engine/render/render_target.h"
#include "engine/render/rotate_axes.h"
#include "engine/render/text_6x8.h"
#include "shared/clock.h"
#include "shared/geometry.h"
#include "shared/player.h"
#include "shared/weapons.h"

Sprite view_sprite;

namespace {

constexpr int SCOPE_WIDTH = 800, SCOPE_HEIGHT = 600;
constexpr int CROSSHAIR_SIZE = 16;
// 1.0 in 16.16 fixed point, the form in which draw_image gets its centres and zooms here.
constexpr int32_t ONE = 0x10000;
constexpr float STRIP_SCALE = 0.0005f;
constexpr float VIEW_MODEL_SCALE = 0.005f;


// Model axes for view space: the model's x to the left, its y ahead and its
// z down, each scale long.
void set_view_axes(float scale)
{
    set_vector(view_sprite.axis_x, -scale, 0.0f, 0.0f);
    set_vector(view_sprite.axis_y, 0.0f, 0.0f, scale);
    set_vector(view_sprite.axis_z, 0.0f, scale, 0.0f);
}

// Turns the axes as they stand, so set_view_axes has to come first in each drawing or turns would
// pile up from frame to frame.
void turn_view_sprite(float roll, float pitch, float yaw)
{
    rotate_axes(view_sprite.axis_x, view_sprite.axis_y, view_sprite.axis_z, roll, pitch, yaw);
}

// A weapon number outside the table is drawn as the first row.
const WeaponInfo& find_weapon_row(int32_t weapon)
{
    const WeaponInfo* row = find_weapon_info(weapon);
    return row ? *row : weapon_table[WEAPON_SEMI];
}

// Falls back to the same row as find_weapon_row, which keeps the index into scope_image within the
// table.
int weapon_index(int32_t weapon)
{
    return find_weapon_info(weapon) ? weapon : WEAPON_SEMI;
}

Kv6Model* find_model(int32_t id)
{
    return id >= 0 && id < MODEL_COUNT ? model_table[id] : nullptr;
}

// Relies on the near_center flags set by draw_other_players and names just the first match in slot
// order, even when several teammates overlap at the centre.
void draw_teammate_name(const Player& local)
{
    const int w = client_config.screen_width, h = client_config.screen_height;
    for (int i = 0; i < MAX_PLAYERS; i++) {
        const Player& p = players[i];
        if (!p.connected || p.team == TEAM_NONE || i == client_state.local_player || !p.near_center ||
            p.team != local.team)
            continue;
        if (p.team != TEAM_0 && p.team != TEAM_1)
            return;
        char name[PLAYER_NAME_SIZE + 1];
        // A name that fills its whole field may have no terminator, so the length is bounded and
        // the copy has one more byte for the zero.
        const size_t length = strnlen(p.name, PLAYER_NAME_SIZE);
        memcpy(name, p.name, length);
        name[length] = 0;
        // Centred across the screen and three quarters of the way down: row 450 of 600.
        draw_text_6x8((w - TEXT_6X8_WIDTH * (int)length) / 2, h - (h >> 2), teams[p.team].color, name);
        return;
    }
}

} // namespace

void draw_scope_and_crosshair()
{
    const Player* local = find_local_player();
    if (!local)
        return;
    const int w = client_config.screen_width, h = client_config.screen_height;
    if (client_state.scoped) {
        const WeaponInfo& row = find_weapon_row(local->weapon);
        // The scope kicks on a shot and shrinks back while the gun cools down.
        double t = 1.0;
        // With an interval of 0.5 s, t is 1.25 when the next shot is 0.5 s away and falls evenly
        // to 1.0 when it is due. The interval is tested first because it is the divisor.
        if (local->next_use_time >= game_time && row.fire_interval > 0.0f)
            t = 0.75 + 0.25 * (local->next_use_time + row.fire_interval - game_time) / row.fire_interval;
        if (!(t >= 0.0 && t <= 16.0)) // not finite, or a zoom past any screen
            t = 1.0;
        // At t = 1 the picture just fills the screen: 800 * 81.92 = 65536 and 600 * 109.23 is
        // about 65536, both a zoom of 1.0 in 16.16.
        const int32_t zoom_x = (int32_t)(w * 81.92 * t), zoom_y = (int32_t)(h * 109.23 * t);
        draw_image(hud_images.scope_image[weapon_index(local->weapon)], SCOPE_WIDTH * 4, SCOPE_WIDTH, SCOPE_HEIGHT,
                   (SCOPE_WIDTH / 2) << 16, (SCOPE_HEIGHT / 2) << 16, (w / 2) << 16, (h / 2) << 16, zoom_x, zoom_y,
                   0xFFFFFFFF);
    } else {
        draw_image(hud_images.crosshair_image, CROSSHAIR_SIZE * 4, CROSSHAIR_SIZE, CROSSHAIR_SIZE,
                   (CROSSHAIR_SIZE / 2) << 16, (CROSSHAIR_SIZE / 2) << 16, (w / 2) << 16, (h / 2) << 16, ONE, ONE,
                   0xFFFFFFFF);
    }
    draw_teammate_name(*local);
}

void draw_tool_strip()
{
    const Player* local = find_local_player();
    if (!local)
        return;
    set_view_axes(STRIP_SCALE);
    // The axes are turned once for the whole strip, so all its tools spin in step.
    turn_view_sprite((float)game_time, 0.0f, 0.0f);
    view_sprite.position[1] = 0.015f;
    struct StripTool {
        int32_t tool;
        int32_t model;
        // A point lands on the screen at x / z, so each tool has an x for either depth: -0.015 /
        // 0.04 and -0.0225 / 0.06 are both -0.375. Selecting a tool thus enlarges it by half with
        // hardly any sideways shift; changing a depth means changing these too.
        float x_selected, x_other;
        bool shown;
    };
    const StripTool tools[] = {
        {TOOL_SPADE, MODEL_SPADE, -0.015f, -0.0225f, true},
        {TOOL_BLOCK, MODEL_BLOCK, -0.00495f, -0.0075f, local->blocks > 0},
        {TOOL_WEAPON, find_weapon_row(local->weapon).view_model, 0.00495f, 0.0075f,
         local->clip > 0 || local->reserve > 0},
        {TOOL_GRENADE, MODEL_GRENADE, 0.015f, 0.0225f, local->grenades > 0},
    };
    for (const StripTool& t : tools) {
        if (!t.shown)
            continue;
        const bool selected = t.tool == client_state.selected_tool;
        view_sprite.position[0] = selected ? t.x_selected : t.x_other;
        view_sprite.position[2] = selected ? 0.04f : 0.06f;
        view_sprite.model = find_model(t.model);
        if (t.tool == TOOL_BLOCK) {
            // The block shows the chosen colour; the tint is reset at once so that the weapon and
            // grenade after it are not coloured.
            sprite_tint = client_state.block_color;
            draw_sprite(&view_sprite, 0, nullptr);
            sprite_tint = NEUTRAL_TINT;
        } else {
            draw_sprite(&view_sprite, 0, nullptr);
        }
    }
}

void draw_view_model()
{
    const Player* local = find_local_player();
    if (!local)
        return;
    const double now = game_time;
    const int32_t ms = client_state.game_time_ms;
    // x and y build on the position the previous drawing left in view_sprite, while z starts
    // afresh. The tool lags behind the mouse: a movement of 50 shifts it 0.02 the other way.
    float x = view_sprite.position[0] + 0.05f - 0.0004f * (float)client_state.mouse.dx;
    float y = view_sprite.position[1] + 0.06f - 0.0004f * (float)client_state.mouse.dy;
    // Both y and velocity[2] point down, so falling lifts the tool and rising lowers it.
    if (local->airborne)
        y -= 0.03f * local->velocity[2];
    const float m = std::fmax(std::fabs(local->velocity[0]), std::fabs(local->velocity[1]));
    // A sawtooth over 512 ms whose sign flips every other period, which joins into a triangle wave
    // of 1024 ms without a jump. Its height follows the larger horizontal speed, so a player at
    // rest has no bob.
    const float bob = ((float)(ms & 511) - 255.5f) * m / 6000.0f;
    float z = (ms & 1023) > 511 ? 0.1f + bob : 0.1f - bob;
    set_view_axes(VIEW_MODEL_SCALE);

    const uint32_t light = get_ground_tint(local->eye[0], local->eye[1], local->eye[2]);
    uint32_t tint = light;
    // Seconds until the tool can be used again; while positive it drives the animations below,
    // which fade out as it nears zero.
    const float d = (float)(local->next_use_time - now);
    int32_t model = -1;
    switch (client_state.selected_tool) {
    case TOOL_SPADE:
        model = MODEL_SPADE;
        if (local->digging && local->tool_timer != 0.0) {
            // Over the dig's second the spade is raised, thrust, held and brought back.
            const float left = (float)(local->tool_timer - now);
            // The stages meet at their bounds, so the spade never jumps: at 0.6 s left a is 0 and
            // c 0.4, at 0.3 s they are 0.3 and 0.4, and the last stage starts from those values at
            // 0.1 s and ends at zero.
            float a, c;
            if (left >= 0.6f)
                a = 0.0f, c = 1.0f - left;
            else if (left >= 0.3f)
                a = 0.6f - left, c = 0.4f;
            else if (left >= 0.1f)
                a = 0.3f, c = 0.4f;
            else
                a = 3.0f * left, c = 4.0f * left;
            x -= a / 16.0f;
            y += c / 32.0f;
            z += a / 4.0f;
            turn_view_sprite(0.0f, -c / 0.32f, -c);
        } else if (d > 0.0f) {
            x -= d / 16.0f;
            z += d / 2.0f;
            y += d / 4.0f;
            turn_view_sprite(0.0f, -8.0f * d, 0.0f);
        }
        break;
    case TOOL_BLOCK:
        model = MODEL_BLOCK;
        if (d > 0.0f) {
            x += d;
            y += d;
        }
        // The low byte of the ground tint serves as the shade for the block's colour; the top byte
        // is taken from sprite_tint as it stands.
        tint = (sprite_tint & 0xFF000000u) | scale_color_by_shade(client_state.block_color, light & 255, 127.5f);
        break;
    case TOOL_WEAPON:
        // model stays -1, so nothing is drawn, though the position is still stored below.
        if (client_state.scoped)
            break;
        model = find_weapon_row(local->weapon).view_model;
        if (d > 0.0f) {
            // The gun kicks toward the camera and settles back: 0.32 s before the next shot e is
            // 0.01.
            const float e = d / 32.0f;
            x += e;
            y += e;
            z -= e;
            turn_view_sprite(0.0f, d / 4.0f, 0.0f);
        }
        break;
    case TOOL_GRENADE:
        model = MODEL_GRENADE;
        if (d > 0.0f) {
            x += d;
            y += d;
        } else if (local->tool_timer != 0.0) {
            // While the timer runs the grenade drifts right and up: g is 0 with 3 s left and 0.25
            // with 1 s left.
            const float g = (float)((now + 3.0 - local->tool_timer) / 8.0);
            x += g;
            y -= g;
        }
        break;
    default:
        break;
    }
    set_vector(view_sprite.position, x, y, z);
    if (model >= 0) {
        view_sprite.model = find_model(model);
        sprite_tint = tint;
        draw_sprite(&view_sprite, 0, local->forward);
    }
    sprite_tint = NEUTRAL_TINT;
}
