/*
 * Builds the table of one scan code per action. load_controls reads the settings file, then gives
 * each action the file's value or its default; defaults, names and keys are matched by index, so
 * their orders must agree. The parsed file stays in controls_dict until the next load replaces it.
 */
#include "client/game/key_bindings.h"

#include <cstdio>
#include <cstdlib>

#include "client/game/client_config.h"
#include "shared/settings_file.h"

KeyBindings key_bindings;

namespace {


// With from_file false the key is fixed and the settings file is not asked.
struct BindingDefault {
    int32_t key;
    bool from_file;
};

// Scan codes: W S A D, left Ctrl, left Shift, Space, M, R, the cursor keys,
// Esc, F1, keypad + and -, F5, Tab, comma, period, 1..9 0, 1 2, Q.
const BindingDefault BINDING_DEFAULTS[ACTION_COUNT] = {
    {17, true},  {31, true},  {30, true}, {32, true},  {29, true},  {42, true},  {57, true},
    {50, true},  {19, true},  {200, true}, {208, true}, {203, true}, {205, true}, {1, true},
    {59, true},  {78, true},  {74, true}, {63, true},  {15, true},  {51, true},  {52, true},
    {2, false},  {3, false},  {4, false}, {5, false},  {6, false},  {7, false},  {8, false},
    {9, false},  {10, false}, {11, false}, {2, false}, {3, false},  {16, true},
};

int32_t read_binding(const char* action_name, int32_t fallback)
{
    if (!controls_dict)
        return fallback;
    const char* text = iniparser_getstring(controls_dict, controls_key(action_name), nullptr);
    if (!text)
        return fallback;
    // Base 0 takes decimal, hexadecimal and octal: "30" and "0x1E" are both 30, "036" too.
    long value = strtol(text, nullptr, 0);
    // The range is checked before narrowing, so a huge number cannot wrap into a valid code.
    return value >= 0 && value <= 255 ? (int32_t)value : fallback;
}

} // namespace

const char* controls_key(const char* action_name)
{
    static char key[256];
    snprintf(key, sizeof key, "controls:%s", action_name);
    return key;
}

void load_controls()
{
    // The names must exist before the loop looks them up in the file.
    init_action_names();
    // Frees the earlier dictionary, so the controls can be loaded again without a leak.
    if (controls_dict)
        iniparser_freedict(controls_dict);
    controls_dict = load_settings_file("controls.ini");
    for (int i = 0; i < ACTION_COUNT; i++) {
        const BindingDefault& d = BINDING_DEFAULTS[i];
        key_bindings.keys[i] = d.from_file ? read_binding(ACTION_NAMES[i], d.key) : d.key;
    }
}
