#pragma once
// server_config.ini, section [server]: one table of keys with their defaults
// and limits, read through iniparser into a dictionary that stays loaded for
// the whole run.
#include <cstddef>
#include <cstdint>
#include <ctime>

struct _dictionary_;

constexpr size_t CONFIG_PATH_SIZE = 260; // paths of at most 259 characters
constexpr int TEAM_NAME_LENGTH = 9;

struct ServerConfig {
    struct _dictionary_* dictionary; // nullptr when the file cannot be read
    int32_t language;
    int32_t interactive;             // exactly 1: the console set-up
    int32_t logging;                 // exactly 1: messages also go to the log
    char log_path[CONFIG_PATH_SIZE];
    char map_name[CONFIG_PATH_SIZE];
    time_t map_change_time;          // 0: no map change pending
};

struct TeamInfo {
    char name[12];    // at most 9 characters and a NUL
    uint8_t color[3]; // blue, green, red
};

extern ServerConfig server_config;
extern int32_t capture_limit;
extern uint8_t server_fog_color[3]; // blue, green, red
extern TeamInfo teams[2];

enum ConfigKeyId {
    CONFIG_LANGUAGE,
    CONFIG_INTERACTIVE,
    CONFIG_LOGGING,
    CONFIG_LOG_FOLDER,
    CONFIG_LOG_FILE_NAME,
    CONFIG_CAPTURE_LIMIT,
    CONFIG_BLUE_FOG,
    CONFIG_GREEN_FOG,
    CONFIG_RED_FOG,
    CONFIG_BLUE_TEAM1,
    CONFIG_GREEN_TEAM1,
    CONFIG_RED_TEAM1,
    CONFIG_BLUE_TEAM2,
    CONFIG_GREEN_TEAM2,
    CONFIG_RED_TEAM2,
    CONFIG_TEAM1_NAME,
    CONFIG_TEAM2_NAME,
    CONFIG_MAP,
    CONFIG_GAME_MODE,
    CONFIG_PLAYERS,
    CONFIG_NAME,
    CONFIG_REGISTER,
    CONFIG_KEY_COUNT
};

enum ConfigRule {
    RULE_AS_IS,          // the number as written
    RULE_CLAMP,          // into low..high
    RULE_CLAMP_UNSIGNED, // taken as unsigned, into low..high
    RULE_LOW_BYTE,       // its low 8 bits
    RULE_TEXT,           // at most high characters
};

struct ConfigKey {
    const char* key;          // "server:<key>", as iniparser looks it up
    ConfigRule rule;
    int32_t default_number;
    const char* default_text; // text keys; nullptr: decided by the reader
    int32_t low, high;
};

extern const ConfigKey CONFIG_KEYS[CONFIG_KEY_COUNT];

// The number of an int key under its rule, or its default.
int32_t read_config_number(int id);

// 1 when the dictionary holds the key.
int has_config_key(int id);

// Copies a text key's value (or default) into out, at most the key's limit
// and size - 1 characters, NUL-terminated. Returns the length of the whole
// value, so a caller sees when it was longer.
size_t read_config_text(int id, char* out, size_t size);

// Loads server_config.ini into server_config.dictionary. Returns 1.
int load_config_dictionary();

// Loads the file and reads the general settings (language, set-up, log,
// capture limit, fog, teams); the game settings stay in the dictionary for
// setup_from_config. Returns 1.
int load_server_config();
