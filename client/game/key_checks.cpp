/*
 * Answers whether keys are down, by scan code or by action. An action is first turned into its
 * bound code; an unknown action becomes -1, which the range check then treats as a key that is up.
 */
#include "client/game/key_checks.h"

#include "client/game/key_bindings.h"
#include "engine/platform/keyboard.h"

namespace {

int is_code(int scan_code)
{
    return scan_code >= 0 && scan_code < 256;
}

int get_action_code(int action)
{
    return action >= 0 && action < ACTION_COUNT ? key_bindings.keys[action] : -1;
}

} // namespace

int is_key_down(int scan_code)
{
    return is_code(scan_code) && key_state[scan_code] != 0;
}

int key_pressed(int scan_code)
{
    return is_code(scan_code) && key_state[scan_code] && !prev_key_state[scan_code];
}

void clear_key(int scan_code)
{
    if (is_code(scan_code))
        key_state[scan_code] = 0;
}

int is_action_down(int action)
{
    return is_key_down(get_action_code(action));
}

int take_action_key(int action)
{
    const int code = get_action_code(action);
    if (!is_key_down(code))
        return 0;
    // Later checks in the same input step now see the key as up.
    clear_key(code);
    return 1;
}
