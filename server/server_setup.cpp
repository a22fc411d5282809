#include "server/server_setup.h"

#include "engine/platform/console.h"
#include "server/map_files.h"
#include "server/server_config.h"
#include "server/server_log.h"
#include "server/server_start.h"
#include "shared/language.h"

#include <cstdio>
#include <cstring>

// Wide enough for the widest answer (a 511-character word); the rest of a
// longer line is dropped, so it never spills into the next question.
static const size_t ANSWER_LINE_SIZE = 1024;

static int holds_word(const char* line)
{
    for (const char* p = line; *p; p++)
        if (*p != ' ' && *p != '\t' && *p != '\v' && *p != '\f' && *p != '\r')
            return 1;
    return 0;
}

// The next line that holds more than white space. 0, or -1 at the end of
// input.
static int read_answer_line(char* line)
{
    for (;;) {
        if (read_console_line(line, ANSWER_LINE_SIZE) < 0)
            return -1;
        if (holds_word(line))
            return 0;
    }
}

using ScanAnswer = int (*)(const char* line, char* out);

static int scan_map_name(const char* line, char* out)
{
    return sscanf(line, "\n%31[ ./a-zA-Z0-9]", out);
}

static int scan_server_name(const char* line, char* out)
{
    return sscanf(line, "\n%31[ a-zA-Z0-9]", out);
}

// Reads an answer with scan; an answer that does not fit is dropped and
// the next one is taken as it comes. 0, or -1 at the end of input.
static int read_scanned_answer(ScanAnswer scan, char* out)
{
    char line[ANSWER_LINE_SIZE];
    if (read_answer_line(line) < 0)
        return -1;
    if (scan(line, out) == 1)
        return 0;
    if (read_answer_line(line) < 0)
        return -1;
    scan(line, out);
    return 0;
}

// Step 1: a map name; "gen" generates, any other name must be a good map
// file. 0 with the map staged (or none for "gen"), -1 at the end of input.
static int ask_map(StagedMap* map, StagedMap** map_file)
{
    char* name = server_config.map_name;
    for (;;) {
        print_prompt(get_language_string(TEXT_MAP_NAME_PROMPT));
        if (read_scanned_answer(scan_map_name, name) < 0)
            return -1;
        if (strcmp(name, GENERATED_MAP_NAME) == 0) {
            *map_file = nullptr;
            return 0;
        }
        char reason[MAP_REFUSAL_SIZE];
        int staged = stage_map_file(name, map, reason);
        if (staged == 0) {
            *map_file = map;
            return 0;
        }
        if (staged == MAP_FILE_REFUSED)
            report_refused_map(name, reason);
    }
}

// Step 2: 1 for territory control, 0 for capture the flag, -1 at the end.
static int ask_game_mode()
{
    char line[ANSWER_LINE_SIZE];
    char word[512];
    for (;;) {
        print_prompt("Game mode ('ctf' or 'tc'):\n");
        if (read_answer_line(line) < 0)
            return -1;
        if (sscanf(line, "\n%511s", word) != 1)
            continue;
        if (strcmp(word, "ctf") == 0)
            return 0;
        if (strcmp(word, "tc") == 0)
            return 1;
    }
}

// Step 3: 1..32, or 0 at the end of input.
static uint32_t ask_player_count()
{
    char line[ANSWER_LINE_SIZE];
    for (;;) {
        print_prompt(get_language_string(TEXT_MAX_PLAYERS_PROMPT));
        if (read_answer_line(line) < 0)
            return 0;
        unsigned value = 0;
        if (sscanf(line, "\n%u", &value) == 1 && value >= 1 && value <= 32)
            return value;
    }
}

// Step 4: the name into a zero-filled 32-byte buffer; the scan skips
// leading blanks, so no name starts with one. 0, or -1.
static int ask_server_name(char* name)
{
    print_prompt(get_language_string(TEXT_SERVER_NAME_PROMPT));
    return read_scanned_answer(scan_server_name, name);
}

// Step 5: 1 yes, 0 no (the language's yes/no letters), -1 at the end.
static int ask_registration()
{
    char line[ANSWER_LINE_SIZE];
    char word[64];
    for (;;) {
        print_prompt(get_language_string(TEXT_REGISTER_PROMPT));
        if (read_answer_line(line) < 0)
            return -1;
        if (sscanf(line, "\n%63s", word) != 1)
            continue;
        if (word[0] == yes_no_letters[LETTER_YES_UPPER] || word[0] == yes_no_letters[LETTER_YES_LOWER])
            return 1;
        if (word[0] == yes_no_letters[LETTER_NO_UPPER] || word[0] == yes_no_letters[LETTER_NO_LOWER])
            return 0;
    }
}

int setup_interactive()
{
    StagedMap map = {nullptr, 0};
    StagedMap* map_file = nullptr;
    char name[32];
    memset(name, 0, sizeof name);
    int territory_control = -1;
    uint32_t players = 0;
    int register_server = -1;
    if (ask_map(&map, &map_file) < 0 || (territory_control = ask_game_mode()) < 0 ||
        (players = ask_player_count()) == 0 || ask_server_name(name) < 0 || (register_server = ask_registration()) < 0) {
        free_staged_map(&map);
        return -2;
    }
    int result = start_server(map_file, territory_control, players, name, register_server);
    free_staged_map(&map);
    return result;
}

int setup_from_config()
{
    StagedMap map = {nullptr, 0};
    StagedMap* map_file = nullptr;
    char* map_name = server_config.map_name;
    if (!has_config_key(CONFIG_MAP)) {
        snprintf(map_name, CONFIG_PATH_SIZE, "%s", GENERATED_MAP_NAME);
    } else if (read_config_text(CONFIG_MAP, map_name, CONFIG_PATH_SIZE) < CONFIG_PATH_SIZE) {
        // A missing, unreadable or broken file, and a name too long for a
        // path, leave no map file: a landscape is generated. A file that is
        // there but refused is named with the reason.
        char reason[MAP_REFUSAL_SIZE];
        int staged = stage_map_file(map_name, &map, reason);
        if (staged == 0)
            map_file = &map;
        else if (staged == MAP_FILE_REFUSED)
            report_refused_map(map_name, reason);
    }
    char mode[16];
    read_config_text(CONFIG_GAME_MODE, mode, sizeof mode);
    uint32_t players = (uint32_t)read_config_number(CONFIG_PLAYERS);
    char name[32];
    read_config_text(CONFIG_NAME, name, sizeof name);
    int register_server = read_config_number(CONFIG_REGISTER) != 0;
    int result = start_server(map_file, strcmp(mode, "ctf") != 0, players, name, register_server);
    free_staged_map(&map);
    return result;
}
