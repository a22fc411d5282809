#include "client/game/client_config.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/game/key_bindings.h"
#include "engine/platform/code_page.h"
#include "engine/platform/message_box.h"
#include "shared/problem_report.h"
#include "shared/settings_file.h"

#include <cerrno>
#include <string>

ClientConfig client_config;
dictionary* config_dict = nullptr;
dictionary* controls_dict = nullptr;

namespace {

constexpr const char CONFIG_FILE[] = "config.ini";
constexpr const char KEPT_CONFIG_FILE[] = "config.ini.bad";
constexpr const char NAME_KEY[] = "client:name";
constexpr int NEW_DICTIONARY_SLOTS = 128;

// Set when a settings file that could not be read could not be put aside
// either: it is then never written over.
bool config_file_untouchable = false;

enum ConfigValueKind { CONFIG_INT, CONFIG_FLOAT, CONFIG_TEXT };

// One settings key: its default, its limits, where the applied value goes.
// Keys marked late are written into the dictionary only after the file was
// rewritten, so the file receives them with the next save_config.
struct ConfigKey {
    const char* key;
    ConfigValueKind kind;
    double default_value;
    bool limited;
    double min, max;
    void (*store)(double value, const char* text);
    bool late;
};

void store_width(double v, const char*) { client_config.screen_width = (int32_t)v; }
void store_height(double v, const char*) { client_config.screen_height = (int32_t)v; }
void store_volume(double v, const char*) { client_config.volume = (int32_t)v; }
void store_invert_y(double v, const char*) { client_config.invert_y = (int32_t)v; }
void store_windowed(double v, const char*) { client_config.windowed_mode = (int32_t)v; }
void store_language(double v, const char*) { client_config.language = (uint8_t)v; }

void store_sensitivity(double v, const char*)
{
    client_config.mouse_sensitivity = (float)v;
    client_config.mouse_factor = mouse_factor();
}

// The file holds UTF-8; the game keeps names one byte per character, so
// the cut to 15 characters never splits one.
void store_name(double, const char* text)
{
    cp1252_from_utf8(client_config.name, sizeof client_config.name, text, sizeof client_config.name - 1);
}

const ConfigKey CONFIG_KEYS[] = {
    {"client:xres", CONFIG_INT, 800, true, MIN_SCREEN_WIDTH, 1280, store_width, false},
    {"client:yres", CONFIG_INT, 600, true, MIN_SCREEN_HEIGHT, 960, store_height, false},
    {"client:vol", CONFIG_INT, 10, true, 0, 10, store_volume, false},
    {"client:inverty", CONFIG_INT, 0, false, 0, 0, store_invert_y, false},
    {"client:mouse_sensitivity", CONFIG_FLOAT, 5.0, true, 0, 10, store_sensitivity, false},
    {"client:windowed", CONFIG_INT, 0, false, 0, 0, store_windowed, false},
    {"client:name", CONFIG_TEXT, 0, false, 0, 0, store_name, false},
    // Only the low byte counts: the value modulo 256.
    {"client:language", CONFIG_INT, 0, false, 0, 0, store_language, true},
};

// An integer as iniparser reads one (0x hexadecimal, 0 octal, else decimal,
// not a number 0), kept within int32 so a huge value meets the limits
// instead of wrapping.
double read_int_text(const char* text)
{
    long value = strtol(text, nullptr, 0);
    if (value > INT32_MAX)
        value = INT32_MAX;
    if (value < INT32_MIN)
        value = INT32_MIN;
    return (double)value;
}

// Applies one key: reads it (or takes the default), limits it, stores it and
// writes the applied value back into the dictionary.
void apply_config_key(const ConfigKey& k)
{
    const char* text = iniparser_getstring(config_dict, k.key, nullptr);
    double value = k.default_value;
    char applied[64];
    if (k.kind == CONFIG_TEXT) {
        k.store(0, text ? text : DEFAULT_PLAYER_NAME);
        iniparser_set(config_dict, k.key, client_config.name);
        return;
    }
    if (text && k.kind == CONFIG_INT)
        value = read_int_text(text);
    if (text && k.kind == CONFIG_FLOAT) {
        value = strtod(text, nullptr);
        // A sensitivity that is not a number would turn the view into NaN.
        if (!std::isfinite(value))
            value = k.default_value;
    }
    if (k.limited)
        value = value < k.min ? k.min : value > k.max ? k.max : value;
    if (k.kind == CONFIG_FLOAT) {
        value = (float)value;
        snprintf(applied, sizeof applied, "%f", value);
    } else {
        if (k.store == store_language)
            value = (uint8_t)(int32_t)value;
        snprintf(applied, sizeof applied, "%d", (int32_t)value);
    }
    k.store(value, nullptr);
    iniparser_set(config_dict, k.key, applied);
}

int write_config_file(dictionary* settings)
{
    if (config_file_untouchable)
        return 0;
    FILE* file = fopen(CONFIG_FILE, "w+");
    if (!file) {
        show_message_box("File Not Found", "Failed to open config file.", 0);
        return 0;
    }
    // The dictionary keeps the name in the game's form; the file gets UTF-8.
    const char* name = iniparser_getstring(settings, NAME_KEY, nullptr);
    std::string kept = name ? name : "";
    if (name) {
        std::string utf8(kept.size() * 3 + 1, '\0');
        utf8_from_cp1252(utf8.data(), utf8.size(), kept.c_str());
        iniparser_set(settings, NAME_KEY, utf8.c_str());
    }
    iniparser_dump_ini(settings, file);
    if (name)
        iniparser_set(settings, NAME_KEY, kept.c_str());
    fclose(file);
    return 1;
}

// A settings file that exists but could not be read keeps the person's
// settings: it is put aside before the defaults are written.
void keep_unreadable_config()
{
    if (rename(CONFIG_FILE, KEPT_CONFIG_FILE) == 0) {
        report_problem("%s could not be read; it is kept as %s and the defaults are written", CONFIG_FILE,
                       KEPT_CONFIG_FILE);
        return;
    }
    report_problem("%s could not be read and cannot be kept as %s (%s); it is left as it is", CONFIG_FILE,
                   KEPT_CONFIG_FILE, strerror(errno));
    config_file_untouchable = true;
}

} // namespace

float mouse_factor()
{
    return client_config.mouse_sensitivity / 10.0f * 0.005f;
}

int load_client_config()
{
    if (config_dict)
        iniparser_freedict(config_dict);
    config_file_untouchable = false;
    int status = SETTINGS_MISSING;
    config_dict = load_settings_file(CONFIG_FILE, &status);
    if (status == SETTINGS_UNREADABLE)
        keep_unreadable_config();
    if (!config_dict)
        config_dict = dictionary_new(NEW_DICTIONARY_SLOTS);
    iniparser_set(config_dict, "client", nullptr);
    for (const ConfigKey& k : CONFIG_KEYS)
        if (!k.late)
            apply_config_key(k);
    write_config_file(config_dict);
    for (const ConfigKey& k : CONFIG_KEYS)
        if (k.late)
            apply_config_key(k);
    load_controls();
    return 1;
}

int save_config(dictionary* settings)
{
    return write_config_file(settings);
}

void free_client_config()
{
    if (config_dict)
        iniparser_freedict(config_dict);
    config_dict = nullptr;
    if (controls_dict)
        iniparser_freedict(controls_dict);
    controls_dict = nullptr;
}
