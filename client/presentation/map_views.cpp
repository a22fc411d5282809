/*
 * Draws the two overhead views from the map_image snapshot, at one pixel per column. The minimap
 * first copies a window around the local eye into minimap_pixels, while the big map shows the
 * whole image. Both then lay icons over it in the same order: mode objects, tracers, teammates,
 * and the local player last so that nothing here covers it. The mode objects take the first
 * entries of world_objects, at the same indices as in mode_objects, so the tracer loops start
 * after them.
 */
#include <cstdint>

#include "client/game/client_config.h"
#include "client/game/client_state.h"
#include "client/game/game_modes.h"
#include "client/game/hud_images.h"
#include "client/game/world_objects.h"
#include "client/presentation/drawn_state.h"
#include "client/presentation/bitmap_blit.h"
#include "client/presentation/ground_light.h"
#include "client/presentation/map_image.h"
#include "engine/platform/frame_buffer.h"
#include "engine/render/draw_2d.h"
#include "engine/render/text_6x8.h"
#include "shared/geometry.h"
#include "shared/player.h"

namespace {

constexpr int MINIMAP_SIZE = 128;
constexpr int MINIMAP_TOP = 15;
constexpr int MINIMAP_RIGHT_GAP = 15; // the picture ends 16 pixels from the right edge
constexpr int MINIMAP_CENTRE = 79;    // 64 + 15, from the top and from the right edge
constexpr int32_t ONE = 0x10000;
constexpr uint32_t LOCAL_ICON_TINT = 0x00FFFF;
constexpr uint32_t LABEL_COLOR = 0xFFFFFFFF;

uint32_t minimap_pixels[MINIMAP_SIZE * MINIMAP_SIZE];

// Where a game-mode object shows: a carried intel at its carrier (an owner
// that names no slot leaves it at its own place).
const float* get_mode_object_point(int j)
{
    const Sprite& object = world_objects[j];
    const int32_t owner = mode_objects[j].owner;
    // For a carried object the owner is a player slot, so it is range-checked before it indexes
    // players.
    if (object.kind == OBJECT_CARRIED && owner >= 0 && owner < MAX_PLAYERS)
        return players[owner].position;
    return object.position;
}

// Capture the flag has its four objects; a territory needs an owner that
// names a team or neutral.
bool has_map_icon(int j)
{
    // The owner is not tested here, because in this mode it can be a carrier's slot instead of a
    // team.
    if (match_state.mode == MODE_CTF)
        return j < 4;
    const int32_t owner = mode_objects[j].owner;
    return owner == TEAM_0 || owner == TEAM_1 || owner == TEAM_NEUTRAL;
}

void draw_mode_icon(int j, int x, int y)
{
    if (!mode_handlers.map_icon || !has_map_icon(j))
        return;
    Bitmap* bitmap = nullptr;
    uint32_t tint = 0;
    mode_handlers.map_icon(j, &bitmap, &tint);
    blit_bitmap(bitmap, frame_surface, x, y, 1, 0.0f, tint);
}

// Turned by the direction (vx, vy) measured from map up (-y).
void draw_turned_icon(const Bitmap* bitmap, int x, int y, float vx, float vy, uint32_t tint)
{
    // A direction of (0, -1) is the zero angle, the icon upright.
    blit_bitmap(bitmap, frame_surface, x, y, 1, get_angle_between(0.0f, -1.0f, vx, vy), tint);
}

bool is_shown_teammate(const Player& p, int slot, const Player& local)
{
    // The local slot is left out because both views draw it themselves in its own tint. The last
    // test limits the team to the two that the callers look up in teams for the icon's colour.
    return p.connected && p.team != TEAM_NONE && slot != client_state.local_player && p.alive &&
           p.team == local.team && (p.team == TEAM_0 || p.team == TEAM_1);
}

int32_t clamp_int(int32_t v, int32_t lo, int32_t hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}

} // namespace

void draw_minimap()
{
    const Player* local = find_local_player();
    if (!local)
        return;
    const int w = client_config.screen_width;
    // The window starts 64 columns left of and above the eye and wraps at the map's edge. With the
    // eye at x = 10 it starts at -54 & 511 = 458; column 54 of the picture is then map column 0,
    // and column 64 is the eye's own.
    const int x0 = (truncate_to_int(local->eye[0]) - 64) & 511, y0 = (truncate_to_int(local->eye[1]) - 64) & 511;
    for (int r = 0; r < MINIMAP_SIZE; r++)
        for (int c = 0; c < MINIMAP_SIZE; c++)
            minimap_pixels[r * MINIMAP_SIZE + c] =
                map_image[((y0 + r) & 511) * MAP_IMAGE_SIZE + ((x0 + c) & 511)];
    // The picture's top right corner is the anchor, placed 15 pixels in from the right and from
    // the top.
    draw_image(minimap_pixels, MINIMAP_SIZE * 4, MINIMAP_SIZE, MINIMAP_SIZE, MINIMAP_SIZE << 16, 0,
               (w - MINIMAP_RIGHT_GAP) << 16, MINIMAP_TOP << 16, ONE, ONE, 0);
    const int left = w - 143, right = w - 15, top = 15, bottom = 143;
    // Two nested outlines, the second one pixel further out, make a border two pixels thick.
    for (int k = 0; k < 2; k++) {
        draw_line_2d(left - k, top - k, left - k, bottom + k, 0);
        draw_line_2d(left - k, top - k, right + k, top - k, 0);
        draw_line_2d(left - k, bottom + k, right + k, bottom + k, 0);
        draw_line_2d(right + k, top - k, right + k, bottom + k, 0);
    }
    // 79 is 15 + 64, the spot where the window copy put the eye's column and row.
    const int cx = w - MINIMAP_CENTRE, cy = MINIMAP_CENTRE;
    const int32_t modes = get_mode_object_count();
    for (int j = 0; j < modes; j++) {
        const float* point = get_mode_object_point(j);
        const int32_t dx = round_to_int(point[0] - local->position[0]);
        const int32_t dy = round_to_int(point[1] - local->position[1]);
        // Distant objects are held on the border, so they still show their direction. On a screen
        // 800 wide cx is 721; an object 200 columns to the right would land on 921 and is drawn at
        // 785.
        draw_mode_icon(j, clamp_int(cx + clamp_int(dx, -1024, 1024), left, right),
                       clamp_int(cy + clamp_int(dy, -1024, 1024), top, bottom));
    }
    const int32_t count = get_world_object_count();
    for (int32_t i = modes; i < count; i++) {
        const Sprite& tracer = world_objects[i];
        if (tracer.kind != OBJECT_TRACER)
            continue;
        const float dx = tracer.position[0] - local->eye[0], dy = tracer.position[1] - local->eye[1];
        // Unlike mode objects, tracers outside the window are dropped, not moved to the border.
        if (dx > -64.0f && dx < 64.0f && dy > -64.0f && dy < 64.0f)
            draw_turned_icon(hud_images.tracer_bitmap, cx + truncate_to_int(dx), cy + truncate_to_int(dy),
                             tracer.velocity[0], tracer.velocity[1], 0);
    }
    for (int i = 0; i < MAX_PLAYERS; i++) {
        const Player& p = players[i];
        // The minimap also asks for in_range; the big map shows teammates without that test.
        if (!is_shown_teammate(p, i, *local) || !p.in_range)
            continue;
        const float dx = p.eye[0] - local->eye[0], dy = p.eye[1] - local->eye[1];
        if (dx >= -64.0f && dx <= 64.0f && dy >= -64.0f && dy <= 64.0f)
            draw_turned_icon(hud_images.player_bitmap, cx + truncate_to_int(dx), cy + truncate_to_int(dy),
                             p.forward[0], p.forward[1], teams[p.team].color);
    }
    draw_turned_icon(hud_images.player_bitmap, cx, cy, local->forward[0], local->forward[1], LOCAL_ICON_TINT);
}

void draw_big_map()
{
    const Player* local = find_local_player();
    if (!local)
        return;
    const int w = client_config.screen_width, h = client_config.screen_height;
    const int half = MAP_IMAGE_SIZE / 2;
    // The image's centre goes on the screen's centre, which puts map column 0 at ox and row 0 at
    // oy. On an 800 x 600 screen these are 144 and 44, so column 100 is drawn at x = 244.
    draw_image(map_image, MAP_IMAGE_SIZE * 4, MAP_IMAGE_SIZE, MAP_IMAGE_SIZE, half << 16, half << 16,
               (w / 2) << 16, (h / 2) << 16, ONE, ONE, 0);
    const int ox = w / 2 - half, oy = h / 2 - half;
    const int32_t modes = get_mode_object_count();
    for (int j = 0; j < modes; j++) {
        const float* point = get_mode_object_point(j);
        // The limits reach 1024 columns beyond either side of the map (512 + 1024 = 1536), so an
        // object off the map keeps its place outside the picture instead of being pulled to its
        // edge.
        draw_mode_icon(j, ox + clamp_int(round_to_int(point[0]), -1024, 1536),
                       oy + clamp_int(round_to_int(point[1]), -1024, 1536));
    }
    const int32_t count = get_world_object_count();
    for (int32_t i = modes; i < count; i++) {
        const Sprite& tracer = world_objects[i];
        if (tracer.kind != OBJECT_TRACER)
            continue;
        const float x = tracer.position[0], y = tracer.position[1];
        // The test also makes the plain int casts below valid, since NaN and huge values fail it.
        if (x >= 0.0f && x < 512.0f && y >= 0.0f && y < 512.0f)
            draw_turned_icon(hud_images.tracer_bitmap, ox + (int)x, oy + (int)y, tracer.velocity[0],
                             tracer.velocity[1], 0);
    }
    for (int i = 0; i < MAX_PLAYERS; i++) {
        const Player& p = players[i];
        if (is_shown_teammate(p, i, *local))
            draw_turned_icon(hud_images.player_bitmap, ox + clamp_int(truncate_to_int(p.eye[0]), -1024, 1536),
                             oy + clamp_int(truncate_to_int(p.eye[1]), -1024, 1536), p.forward[0], p.forward[1],
                             teams[p.team].color);
    }
    for (int k = 0; k < 8; k++) {
        const char letter[2] = {(char)('A' + k), 0}, digit[2] = {(char)('1' + k), 0};
        // Letters name the columns and digits the rows of the 64-column grid, 7 pixels outside the
        // map's edge. -227 is -256 + 32 - 3, the middle of a square less half a character: on a
        // screen 800 wide, C starts at 301 and its square is centred on 304.
        draw_text_6x8(w / 2 - 227 + 64 * k, h / 2 - 263, LABEL_COLOR, letter);
        draw_text_6x8(w / 2 - 263, h / 2 - 227 + 64 * k, LABEL_COLOR, digit);
    }
    draw_turned_icon(hud_images.player_bitmap, ox + clamp_int(truncate_to_int(local->eye[0]), -1024, 1536),
                     oy + clamp_int(truncate_to_int(local->eye[1]), -1024, 1536), local->forward[0],
                     local->forward[1], LOCAL_ICON_TINT);
}
