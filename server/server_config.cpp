/*
 * Turns the settings file into the server's globals. load_server_config loads the dictionary, then
 * fetches each general setting through read_config_number or read_config_text, which look up the
 * key's row in CONFIG_KEYS and apply its default and limit. The dictionary must be loaded before
 * the readers are called, and it stays in server_config so that the game settings can be read
 * later. Trouble with the log path does not stop the start; it only turns logging off.
 */
#include "server/server_config.h"

#include "engine/platform/system.h"
#include "shared/settings_file.h"

#include <iniparser.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>

ServerConfig server_config;
// These starting values equal the defaults in CONFIG_KEYS, so they are the same before loading and
// after loading without a file.
int32_t capture_limit = 3;
uint8_t server_fog_color[3] = {127, 127, 127};
TeamInfo teams[2];

// Indexed by ConfigKeyId, so the rows must keep the order of that enum. Each blue, green, red
// group must also stay together, because the colour loops reach green and red by adding 1 and 2 to
// the blue id.
const ConfigKey CONFIG_KEYS[CONFIG_KEY_COUNT] = {
    {"server:language", RULE_AS_IS, 0, nullptr, 0, 0},
    {"server:interactive", RULE_AS_IS, 0, nullptr, 0, 0},
    {"server:logging", RULE_AS_IS, 0, nullptr, 0, 0},
    // The program's folder when the key is missing.
    {"server:logfolder", RULE_TEXT, 0, nullptr, 0, CONFIG_PATH_SIZE - 1},
    {"server:logfilename", RULE_TEXT, 0, "kmr_server_log.txt", 0, CONFIG_PATH_SIZE - 1},
    {"server:caplimit", RULE_CLAMP, 3, nullptr, 1, 63},
    {"server:bfog", RULE_LOW_BYTE, 127, nullptr, 0, 0},
    {"server:gfog", RULE_LOW_BYTE, 127, nullptr, 0, 0},
    {"server:rfog", RULE_LOW_BYTE, 127, nullptr, 0, 0},
    {"server:bteam1", RULE_LOW_BYTE, 196, nullptr, 0, 0},
    {"server:gteam1", RULE_LOW_BYTE, 0, nullptr, 0, 0},
    {"server:rteam1", RULE_LOW_BYTE, 0, nullptr, 0, 0},
    {"server:bteam2", RULE_LOW_BYTE, 0, nullptr, 0, 0},
    {"server:gteam2", RULE_LOW_BYTE, 196, nullptr, 0, 0},
    {"server:rteam2", RULE_LOW_BYTE, 0, nullptr, 0, 0},
    {"server:team1name", RULE_TEXT, 0, "Team 1", 0, TEAM_NAME_LENGTH},
    {"server:team2name", RULE_TEXT, 0, "Team 2", 0, TEAM_NAME_LENGTH},
    {"server:map", RULE_TEXT, 0, "gen", 0, CONFIG_PATH_SIZE - 1},
    {"server:gamemode", RULE_TEXT, 0, "ctf", 0, 15},
    {"server:players", RULE_CLAMP_UNSIGNED, 32, nullptr, 1, 32},
    {"server:name", RULE_TEXT, 0, "Vedude Vova", 0, 31},
    {"server:register", RULE_AS_IS, 0, nullptr, 0, 0},
};

int32_t read_config_number(int id)
{
    const ConfigKey& key = CONFIG_KEYS[id];
    // Base 0, as iniparser reads ints: "0x10" is 16, "010" is 8, "abc" is 0.
    int32_t value = iniparser_getint(server_config.dictionary, key.key, key.default_number);
    switch (key.rule) {
    case RULE_CLAMP:
        // For the capture limit, 100 becomes 63 and 0 becomes 1.
        return std::clamp(value, key.low, key.high);
    case RULE_CLAMP_UNSIGNED:
        // A negative number turns into a huge one and ends at the upper limit: -1 players gives
        // 32, where a signed clamp would give 1.
        return (int32_t)std::clamp((uint32_t)value, (uint32_t)key.low, (uint32_t)key.high);
    case RULE_LOW_BYTE:
        // Higher bits are dropped, not clamped: 300 becomes 44 and -1 becomes 255.
        return value & 0xFF;
    case RULE_AS_IS:
    case RULE_TEXT:
        break;
    }
    return value;
}

int has_config_key(int id)
{
    return server_config.dictionary && iniparser_find_entry(server_config.dictionary, CONFIG_KEYS[id].key) ? 1 : 0;
}

size_t read_config_text(int id, char* out, size_t size)
{
    const ConfigKey& key = CONFIG_KEYS[id];
    const char* value = iniparser_getstring(server_config.dictionary, key.key, key.default_text);
    if (!value)
        value = "";
    size_t length = strlen(value);
    // The tightest limit wins. A team name of 12 characters read into a 12-byte buffer keeps
    // min(12, 9, 11) = 9, and 12 is returned. The size must be at least 1, or size - 1 wraps
    // around.
    size_t kept = std::min({length, (size_t)key.high, size - 1});
    memcpy(out, value, kept);
    out[kept] = '\0';
    return length;
}

int load_config_dictionary()
{
    // Strings that iniparser returned from the old dictionary die with it, which is why
    // read_config_text hands out copies.
    if (server_config.dictionary)
        iniparser_freedict(server_config.dictionary);
    // No file is the normal case: every setting keeps its default, and
    // nothing is said about it.
    server_config.dictionary = load_settings_file("server_config.ini");
    return 1;
}

static void turn_logging_off(const char* reason, const char* folder)
{
    // Goes to stderr because there is no usable log to take the message.
    fprintf(stderr, "server_config.ini: %s \"%s\"; logging is off\n", reason, folder);
    server_config.logging = 0;
    server_config.log_path[0] = '\0';
}

// The log lives in a folder that must exist; a path too long for the
// log's buffer is refused rather than cut into another file's name.
static void build_log_path()
{
    char folder[CONFIG_PATH_SIZE];
    if (has_config_key(CONFIG_LOG_FOLDER)) {
        // The returned length is that of the uncut value, so a result of 260 or more shows that
        // folder holds just the beginning of the path.
        if (read_config_text(CONFIG_LOG_FOLDER, folder, sizeof folder) >= sizeof folder)
            return turn_logging_off("the log folder's name is too long", folder);
    } else if (get_program_folder(folder, sizeof folder) != 0) {
        return turn_logging_off("the log folder cannot be found", "(the program's folder)");
    }
    struct stat status;
    if (stat(folder, &status) != 0 || !S_ISDIR(status.st_mode))
        return turn_logging_off("the log folder is no folder", folder);
    char name[CONFIG_PATH_SIZE];
    size_t name_length = read_config_text(CONFIG_LOG_FILE_NAME, name, sizeof name);
    size_t folder_length = strlen(folder);
    // A folder already ending in a slash gets no second one; the length test keeps an empty folder
    // from being indexed at -1.
    const char* separator = folder_length > 0 && folder[folder_length - 1] == '/' ? "" : "/";
    int length = snprintf(server_config.log_path, sizeof server_config.log_path, "%s%s%s", folder, separator, name);
    // snprintf returns the length the full path would have had, so a result of at least the
    // buffer's size means it was cut. The name is checked separately because it may have been cut
    // before it was joined.
    if (name_length >= sizeof name || length < 0 || (size_t)length >= sizeof server_config.log_path)
        return turn_logging_off("the log file's path is too long in", folder);
}

static void read_team(int team, int blue_key, int name_key)
{
    for (int i = 0; i < 3; i++)
        teams[team].color[i] = (uint8_t)read_config_number(blue_key + i);
    // Clears the whole field first, so no bytes of a longer earlier name remain behind the new
    // one.
    memset(teams[team].name, 0, sizeof teams[team].name);
    read_config_text(name_key, teams[team].name, sizeof teams[team].name);
}

int load_server_config()
{
    load_config_dictionary();
    server_config.language = read_config_number(CONFIG_LANGUAGE);
    server_config.interactive = read_config_number(CONFIG_INTERACTIVE);
    server_config.logging = read_config_number(CONFIG_LOGGING);
    // Comes after logging is read, because build_log_path may set it back to 0.
    if (server_config.logging == 1)
        build_log_path();
    capture_limit = read_config_number(CONFIG_CAPTURE_LIMIT);
    for (int i = 0; i < 3; i++)
        server_fog_color[i] = (uint8_t)read_config_number(CONFIG_BLUE_FOG + i);
    read_team(0, CONFIG_BLUE_TEAM1, CONFIG_TEAM1_NAME);
    read_team(1, CONFIG_BLUE_TEAM2, CONFIG_TEAM2_NAME);
    return 1;
}
