#include "client/game/tool_selection.h"

#include "client/game/block_palette.h"
#include "client/game/client_state.h"
#include "client/game/key_bindings.h"
#include "client/game/key_checks.h"
#include "client/game/local_messages.h"
#include "engine/map/ray_cast.h"
#include "engine/platform/keyboard.h"
#include "engine/platform/sound.h"
#include "shared/clock.h"
#include "shared/player.h"

namespace {

constexpr double SWITCH_TIME = 0.5;
constexpr uint32_t BUTTON_RIGHT = 1u << 1;
constexpr int32_t TOOL_COUNT = 4;
constexpr int NUMBER_KEYS = 4; // 1..4: spade, block, gun, grenade

Player& local_player()
{
    return players[client_state.local_player];
}

// The number keys 1..4: the first that is down, whose tool is not held and
// not empty. 1 when a number key was down at all.
int handle_number_keys()
{
    int any = 0;
    for (int n = 0; n < NUMBER_KEYS; n++)
        any |= is_key_down(KEY_NUMBER_1 + n);
    if (!any)
        return 0;
    for (int32_t tool = 0; tool < NUMBER_KEYS; tool++) {
        if (is_key_down(KEY_NUMBER_1 + tool) && tool != client_state.selected_tool && !is_tool_empty(tool)) {
            client_state.previous_tool = client_state.selected_tool;
            client_state.selected_tool = tool;
            switch_tool();
            break;
        }
    }
    return 1;
}

void swap_with_previous_tool()
{
    ClientState& s = client_state;
    if (s.previous_tool == s.selected_tool || is_tool_empty(s.previous_tool))
        return;
    const int32_t tool = s.selected_tool;
    s.selected_tool = s.previous_tool;
    s.previous_tool = tool;
    switch_tool();
}

// 1 when the reload key applies (a reload may start or one is running).
int handle_reload_key()
{
    Player& p = local_player();
    const WeaponInfo* weapon = find_weapon_info(p.weapon);
    if (!weapon || !is_action_down(ACTION_RELOAD) || p.reserve <= 0 || p.clip >= weapon->clip_size ||
        client_state.selected_tool != TOOL_WEAPON)
        return 0;
    if (p.reload_end_time != 0.0 || p.key_use)
        return 1;
    // The key stays down: held, it restarts a reload once the last one has
    // ended and the clip is still not full. The clip and reserve are the
    // server's to fill.
    p.reload_end_time = game_time + weapon->reload_time;
    if (weapon->reload_whole_clip) {
        client_state.tool_switch_end = p.reload_end_time;
        client_state.scoped = 0;
        play_sound(weapon->reload_sound, -300);
    }
    send_weapon_reload();
    return 1;
}

void handle_color_keys()
{
    static const struct {
        int action;
        PaletteMove move;
    } COLOR_KEYS[] = {
        {ACTION_CUBE_COLOR_UP, PALETTE_UP},
        {ACTION_CUBE_COLOR_DOWN, PALETTE_DOWN},
        {ACTION_CUBE_COLOR_LEFT, PALETTE_LEFT},
        {ACTION_CUBE_COLOR_RIGHT, PALETTE_RIGHT},
    };
    ClientState& s = client_state;
    for (const auto& key : COLOR_KEYS) {
        if (is_action_down(key.action)) {
            // The keys stay down: a held key moves on every 0.2 s.
            s.palette_index = move_palette_index(s.palette_index, key.move);
            set_block_color(block_palette.colors[s.palette_index]);
            return;
        }
    }
    if ((s.mouse.buttons & BUTTON_RIGHT) && !(s.prev_mouse_buttons & BUTTON_RIGHT)) {
        const Player& p = local_player();
        RayHit ray;
        if (cast_ray(p.forward, p.eye, &ray)) {
            s.palette_index = -1;
            // The map's colour without its shade byte.
            set_block_color(ray.color & 0xFFFFFFu);
        }
    }
}

} // namespace

int is_tool_empty(int32_t tool)
{
    const Player& p = local_player();
    switch (tool) {
    case TOOL_BLOCK: return p.blocks <= 0;
    case TOOL_WEAPON: return p.clip <= 0 && p.reserve <= 0;
    case TOOL_GRENADE: return p.grenades <= 0;
    default: return 0;
    }
}

int32_t step_tool(int32_t tool, int direction)
{
    const int32_t step = direction < 0 ? TOOL_COUNT - 1 : 1;
    tool = ((tool % TOOL_COUNT + TOOL_COUNT) % TOOL_COUNT + step) % TOOL_COUNT;
    while (tool != TOOL_SPADE && is_tool_empty(tool))
        tool = (tool + step) % TOOL_COUNT;
    return tool;
}

void switch_tool()
{
    ClientState& s = client_state;
    Player& p = local_player();
    s.tool_switch_end = game_time + SWITCH_TIME;
    p.tool_timer = 0.0;
    p.next_use_time = 0.0;
    s.scoped = 0;
    play_sound("wav/switch.wav", -300);
    if (p.key_use) {
        p.key_use = 0;
        send_input_data();
    }
}

void handle_tool_keys()
{
    ClientState& s = client_state;
    if (s.local_player < 0 || s.local_player >= MAX_PLAYERS)
        return;
    // An empty tool is left at once, as by a step down the wheel.
    if (is_tool_empty(s.selected_tool))
        s.mouse.wheel = -1;
    if (s.mouse.wheel != 0) {
        s.previous_tool = s.selected_tool;
        s.selected_tool = step_tool(s.selected_tool, s.mouse.wheel);
        switch_tool();
        return;
    }
    if (handle_number_keys())
        return;
    if (key_pressed(key_bindings.keys[ACTION_LAST_WEAPON])) {
        swap_with_previous_tool();
        return;
    }
    if (handle_reload_key())
        return;
    if (s.selected_tool == TOOL_BLOCK && game_time >= s.tool_switch_end)
        handle_color_keys();
}
