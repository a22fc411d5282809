/*
 * Turns the mouse buttons and held keys into the local player's input flags and sends them when
 * something changed. One change value passes through use, jump, crouch and sneak, and then the two
 * movement axes; a step hands it on untouched or overwrites it, so the last step that altered a
 * flag decides about the footsteps. The scope is read before sneak because an open scope counts as
 * sneaking. Releasing clears the same flags directly, without looking at the keys.
 */
#include "client/game/movement_input.h"

#include "client/game/client_state.h"
#include "client/game/key_bindings.h"
#include "client/game/key_checks.h"
#include "client/game/local_messages.h"
#include "engine/platform/sound.h"
#include "shared/clock.h"
#include "shared/player_input.h"
#include "shared/player_movement.h"

namespace {

constexpr uint32_t BUTTON_LEFT = 1u << 0;
constexpr uint32_t BUTTON_RIGHT = 1u << 1;
constexpr double FIRST_FOOTSTEP_DELAY = 0.256;
constexpr double EMPTY_CLIP_HINT_TIME = 0.4;

// What the frame's changes mean for the footsteps: the last change decides.
enum InputChange {
    NO_CHANGE = 0,
    CHANGED = 1,
    STOPPED = 2,
};

// A reload_end_time of 0 means that no reload is running. A weapon without an info entry counts as
// not reloading.
int is_whole_clip_reload_running(const Player& p)
{
    const WeaponInfo* weapon = find_weapon_info(p.weapon);
    return p.reload_end_time != 0.0 && weapon && weapon->reload_whole_clip;
}

int read_use(Player& p, int change)
{
    const ClientState& s = client_state;
    const int left = (s.mouse.buttons & BUTTON_LEFT) != 0;
    const int right = (s.mouse.buttons & BUTTON_RIGHT) != 0;
    // The right button counts as use with the spade alone; with other tools it does not reach the
    // use flag.
    if (left || (right && s.selected_tool == TOOL_SPADE)) {
        const int allowed = game_time >= s.tool_switch_end && !is_whole_clip_reload_running(p) &&
                            (s.selected_tool != TOOL_WEAPON || p.clip != 0);
        if (allowed) {
            // Using any tool stops a reload that goes shell by shell.
            p.reload_end_time = 0.0;
            // While the flag stays set, digging keeps the value chosen at the start, so adding the
            // left button to a held right one changes nothing.
            if (!p.key_use) {
                // The button that starts the use chooses: the right alone digs.
                p.digging = left ? 0 : 1;
                p.key_use = 1;
                change = CHANGED;
            }
            return change;
        }
    }
    // Requiring that no button was down before gives one click per press. It also sounds when a
    // tool switch or a whole-clip reload refuses the shot, but the hint waits for the end of the
    // switch.
    if (left && s.prev_mouse_buttons == 0 && s.selected_tool == TOOL_WEAPON) {
        play_sound("wav/empty.wav", -300);
        if (game_time >= s.tool_switch_end)
            client_state.empty_clip_hint_end = game_time + EMPTY_CLIP_HINT_TIME;
    } else if (p.key_use) {
        // A clip that runs dry under a held button ends here: the flag drops without a click.
        p.key_use = 0;
        change = CHANGED;
    }
    return change;
}

void read_scope(const Player& p)
{
    const ClientState& s = client_state;
    // Only the press itself toggles the scope; holding the button does not flip it again.
    const int right_pressed = (s.mouse.buttons & BUTTON_RIGHT) && !(s.prev_mouse_buttons & BUTTON_RIGHT);
    if (right_pressed && s.selected_tool == TOOL_WEAPON && !is_whole_clip_reload_running(p) &&
        game_time >= s.tool_switch_end)
        client_state.scoped = !client_state.scoped;
}

int read_crouch_and_sneak(Player& p, int change)
{
    if (is_action_down(ACTION_CROUCH)) {
        if (!p.key_crouch) {
            p.key_crouch = 1;
            // The body sinks (z grows downward); in the air the legs draw up.
            if (!p.airborne)
                p.position[2] += CROUCH_DROP;
            change = CHANGED;
        }
    } else if (p.key_crouch) {
        // Under a low ceiling he stays crouched and tries again next frame.
        if (try_stand_up(&p)) {
            p.key_crouch = 0;
            change = CHANGED;
        }
    } else {
        // Sneak is read only while he neither crouches nor asks to, so the flag keeps its value
        // through a crouch.
        const int wanted = is_action_down(ACTION_SNEAK) || client_state.scoped;
        if (wanted != (p.key_sneak != 0)) {
            p.key_sneak = wanted;
            change = CHANGED;
        }
    }
    return change;
}

// One axis of movement: the first key wins when both are down.
int read_axis(int32_t* first, int32_t* second, int first_action, int second_action, int change)
{
    if (is_action_down(first_action)) {
        if (!*first) {
            *first = 1;
            change = CHANGED;
        }
        *second = 0;
    } else if (is_action_down(second_action)) {
        if (!*second) {
            *second = 1;
            change = CHANGED;
        }
        *first = 0;
    } else if (*first || *second) {
        *first = *second = 0;
        // This can replace an earlier CHANGED: pressing forward while letting go of left ends as
        // STOPPED, which still sends the flags but leaves the footstep time alone.
        change = STOPPED;
    }
    return change;
}

} // namespace

void read_player_input()
{
    const int32_t local = client_state.local_player;
    if (local < 0 || local >= MAX_PLAYERS)
        return;
    Player& p = players[local];
    int change = read_use(p, NO_CHANGE);
    if (is_action_down(ACTION_JUMP) && !p.airborne) {
        // Holding the key does not jump again.
        clear_key(key_bindings.keys[ACTION_JUMP]);
        p.key_jump = 1;
        change = CHANGED;
    }
    read_scope(p);
    change = read_crouch_and_sneak(p, change);
    change = read_axis(&p.key_forward, &p.key_backward, ACTION_MOVE_FORWARD, ACTION_MOVE_BACKWARD, change);
    change = read_axis(&p.key_left, &p.key_right, ACTION_MOVE_LEFT, ACTION_MOVE_RIGHT, change);
    if (change != NO_CHANGE)
        send_input_data();
    // The first footstep comes a quarter second after a start.
    if (change == CHANGED)
        p.next_footstep_time = game_time + FIRST_FOOTSTEP_DELAY;
}

void release_input_flags()
{
    const int32_t local = client_state.local_player;
    if (local < 0 || local >= MAX_PLAYERS)
        return;
    Player& p = players[local];
    if (!(p.key_forward || p.key_backward || p.key_left || p.key_right || p.key_use || p.key_jump || p.key_crouch ||
          p.key_sneak))
        return;
    p.tool_timer = 0.0;
    p.key_forward = p.key_backward = p.key_left = p.key_right = 0;
    p.key_use = p.key_jump = p.key_sneak = 0;
    // Without headroom the crouch flag stays set and goes out that way; read_player_input tries to
    // stand again once it runs with the key up.
    if (p.key_crouch && try_stand_up(&p))
        p.key_crouch = 0;
    send_input_data();
}
