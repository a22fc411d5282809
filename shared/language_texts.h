#pragma once
#include <cstdint>

#include "shared/language_text_names.h"

// The language texts the programs use, by number: the argument kind each
// language file carries for it, the types of the arguments the callers pass,
// and how long the callers' arguments and results may be. The formatter
// refuses a format that does not take exactly these types; the asset
// generator refuses to build a language file that breaks any of it.

enum LanguageArgType : uint8_t { ARG_NONE = 0, ARG_INT, ARG_UNSIGNED, ARG_TEXT };

constexpr int LANGUAGE_MAX_ARGS = 3;
constexpr int LANGUAGE_TEXT_COUNT = 99;      // entries in every language file: 0..98
constexpr int LANGUAGE_OUTPUT_LIMIT = 255;   // the shared 256-byte output buffer
constexpr int LANGUAGE_YES_NO_TEXT = TEXT_YES_NO_LETTERS;

// Argument count of a file's kind; -1 for the kinds whose result is empty.
constexpr int get_language_kind_count(int kind)
{
    switch (kind) {
    case 1: return 0;
    case 2: case 4: case 9: return 1;
    case 3: case 5: case 7: case 8: return 2;
    case 6: return 3;
    default: return -1;
    }
}

struct LanguageTextUse {
    int16_t number;
    uint8_t kind;
    LanguageArgType types[LANGUAGE_MAX_ARGS];
    uint8_t widths[LANGUAGE_MAX_ARGS]; // longest argument, in characters as printed
    uint8_t limit;                     // longest result the callers keep
    int8_t appended_to;                // text whose result this one is appended to, or -1
    const char* role;
};

namespace language_table {

// Longest arguments the callers pass.
constexpr uint8_t W_NAME = 15;     // player name
constexpr uint8_t W_TEAM = 9;      // team name
constexpr uint8_t W_GRID = 2;      // territory grid label, a letter and a digit
constexpr uint8_t W_MAP = 59;      // map name of the console map command
constexpr uint8_t W_ADDRESS = 15;  // dotted IPv4 address
constexpr uint8_t W_SLOT = 2;      // slot number 0..31
constexpr uint8_t W_COUNT = 2;     // votes still needed (at most 12) or the volume 0..10
constexpr uint8_t W_SECONDS = 3;   // seconds to a map change, one byte
constexpr uint8_t W_INT = 11;      // any int32
constexpr uint8_t W_UNSIGNED = 10; // any uint32
// The client names a player by slot or by name from its own view of his team,
// which may differ from the server's: a slot text can receive a name.
constexpr uint8_t W_SLOT_OR_NAME = 15;

// Longest results the callers keep.
constexpr uint8_t L_OUTPUT = LANGUAGE_OUTPUT_LIMIT;
constexpr uint8_t L_LINE = 111;    // a chat-log or kill-feed line
constexpr uint8_t L_REPLY = 109;   // a chat reply from the server
constexpr uint8_t L_CENTRED = 24;  // a centred big-font message on a 640-pixel screen

inline constexpr LanguageTextUse LANGUAGE_TEXT_USES[] = {
    {0, 1, {}, {}, L_OUTPUT, -1, "server set-up: register with the master server? (the yes/no letters)"},
    {1, 1, {}, {}, L_LINE, 2, "kill line ending: the killer holds the block"},
    {2, 3, {ARG_TEXT, ARG_TEXT}, {W_NAME, W_NAME}, L_LINE, -1, "kill line: killer, victim (an ending follows)"},
    {3, 3, {ARG_TEXT, ARG_TEXT}, {W_NAME, W_TEAM}, L_LINE, -1, "intel captured: player, other team"},
    {4, 3, {ARG_TEXT, ARG_TEXT}, {W_TEAM, W_GRID}, L_LINE, -1, "territory captured: team, grid label"},
    {5, 2, {ARG_TEXT}, {W_NAME}, L_LINE, -1, "kill line: victim changed team"},
    {6, 1, {}, {}, L_OUTPUT, -1, "chat prompt: to all"},
    {7, 1, {}, {}, L_OUTPUT, -1, "chat prompt: to the team"},
    {9, 1, {}, {}, L_OUTPUT, -1, "server: connecting to the master server"},
    {13, 1, {}, {}, L_OUTPUT, -1, "server: the master server disconnected"},
    {14, 1, {}, {}, L_OUTPUT, -1, "server: started (after the master step)"},
    {16, 3, {ARG_TEXT, ARG_TEXT}, {W_NAME, W_TEAM}, L_LINE, -1, "intel dropped: player, other team"},
    {17, 1, {}, {}, L_OUTPUT, -1, "client fatal: no server address given"},
    {18, 1, {}, {}, L_OUTPUT, -1, "server: the master connection failed"},
    {19, 1, {}, {}, L_OUTPUT, -1, "server: the game port cannot be opened"},
    {20, 1, {}, {}, L_OUTPUT, -1, "server: the due map file cannot be opened"},
    {21, 1, {}, {}, L_OUTPUT, -1, "server: the registration cannot be sent"},
    {22, 2, {ARG_TEXT}, {W_NAME}, L_LINE, -1, "kill line: victim fell"},
    {23, 6, {ARG_INT, ARG_INT, ARG_INT}, {W_INT, W_INT, W_INT}, L_OUTPUT, -1, "server console: fog colour red, green, blue"},
    {24, 1, {}, {}, L_OUTPUT, -1, "server: generating a landscape"},
    {25, 1, {}, {}, L_LINE, 2, "kill line ending: grenade"},
    {26, 3, {ARG_TEXT, ARG_TEXT}, {W_NAME, W_TEAM}, L_LINE, -1, "intel picked up: player, other team"},
    {27, 1, {}, {}, L_LINE, -1, "notice to a player: you are an administrator"},
    {28, 1, {}, {}, L_LINE, 2, "kill line ending: head shot"},
    {32, 1, {}, {}, L_OUTPUT, -1, "server set-up: map name (gen for a landscape)"},
    {35, 1, {}, {}, L_OUTPUT, -1, "server console: not a command"},
    {36, 1, {}, {}, L_OUTPUT, -1, "client fatal: a player model file has the wrong size"},
    {37, 1, {}, {}, L_OUTPUT, -1, "server console: no such map file"},
    {38, 2, {ARG_TEXT}, {W_NAME}, L_OUTPUT, -1, "server: player became administrator"},
    {39, 3, {ARG_TEXT, ARG_TEXT}, {W_NAME, W_TEAM}, L_LINE, -1, "player joined: player, team"},
    {40, 2, {ARG_TEXT}, {W_NAME}, L_LINE, -1, "notice: player kicked"},
    {41, 1, {}, {}, L_OUTPUT, -1, "loading screen"},
    {42, 5, {ARG_TEXT, ARG_INT}, {W_MAP, W_SECONDS}, L_LINE, -1, "map change: map name, seconds"},
    {43, 1, {}, {}, L_CENTRED, -1, "scoreboard notice after a new map"},
    {44, 1, {}, {}, L_OUTPUT, -1, "server set-up: maximum players"},
    {45, 4, {ARG_INT}, {W_COUNT}, L_REPLY, -1, "chat reply: yes votes still needed"},
    {46, 1, {}, {}, L_OUTPUT, -1, "server: the map was changed"},
    {47, 1, {}, {}, L_OUTPUT, -1, "server: the public address was not found"},
    {48, 1, {}, {}, L_OUTPUT, -1, "server: waiting for players (after the master step)"},
    {51, 2, {ARG_TEXT}, {W_NAME}, L_LINE, -1, "notice: player banned"},
    {52, 7, {ARG_INT, ARG_TEXT}, {W_SLOT, W_ADDRESS}, L_OUTPUT, -1, "server: connection admitted: slot, address"},
    {53, 2, {ARG_TEXT}, {W_NAME}, L_LINE, -1, "player left"},
    {54, 4, {ARG_INT}, {W_SLOT_OR_NAME}, L_LINE, -1, "notice: slot banned before joining"},
    {55, 4, {ARG_INT}, {W_SLOT}, L_OUTPUT, -1, "server: slot left before joining"},
    {56, 4, {ARG_INT}, {W_SLOT_OR_NAME}, L_LINE, -1, "notice: slot kicked before joining"},
    {57, 2, {ARG_TEXT}, {W_TEAM}, L_OUTPUT, -1, "team menu, left: first team's name"},
    {58, 1, {}, {}, L_OUTPUT, -1, "weapon menu, left: rifle"},
    {59, 2, {ARG_TEXT}, {W_TEAM}, L_OUTPUT, -1, "team menu, right: second team's name"},
    {60, 1, {}, {}, L_OUTPUT, -1, "weapon menu, centre: submachine gun"},
    {61, 1, {}, {}, L_OUTPUT, -1, "weapon menu, right: shotgun"},
    {63, 1, {}, {}, L_OUTPUT, -1, "client fatal: loading aborted with Esc"},
    {64, 1, {}, {}, L_CENTRED, -1, "empty clip hint"},
    {65, 1, {}, {}, L_CENTRED, -1, "respawn countdown (the number follows below)"},
    {66, 1, {}, {}, L_LINE, 2, "kill line ending: rifle"},
    {67, 1, {}, {}, L_LINE, -1, "map saved"},
    {68, 1, {}, {}, L_OUTPUT, -1, "server: connected to the master server"},
    {69, 1, {}, {}, L_OUTPUT, -1, "server: registration sent"},
    {70, 1, {}, {}, L_OUTPUT, -1, "client fatal: connection failed"},
    {71, 1, {}, {}, L_OUTPUT, -1, "client fatal: connection lost in the game"},
    {72, 1, {}, {}, L_OUTPUT, -1, "client fatal: connection lost while loading"},
    {73, 9, {ARG_UNSIGNED}, {W_UNSIGNED}, L_OUTPUT, -1, "server: public address as one number"},
    {74, 1, {}, {}, L_OUTPUT, -1, "caption of the refusal box"},
    {75, 1, {}, {}, L_OUTPUT, -1, "server set-up: server name"},
    {76, 1, {}, {}, L_OUTPUT, -1, "server: looking up the public address"},
    {77, 1, {}, {}, L_OUTPUT, -1, "client fatal: no player slot after the map"},
    {78, 1, {}, {}, L_LINE, 2, "kill line ending: shotgun"},
    {79, 2, {ARG_TEXT}, {W_NAME}, L_LINE, -1, "kill line: victim died otherwise"},
    {80, 1, {}, {}, L_LINE, 2, "kill line ending: submachine gun"},
    {81, 1, {}, {}, L_LINE, 2, "kill line ending: spade"},
    {82, 3, {ARG_TEXT, ARG_TEXT}, {W_TEAM, W_GRID}, L_LINE, -1, "capture started: team, grid label"},
    {83, 1, {}, {}, L_OUTPUT, -1, "server: the game port is listening"},
    {85, 2, {ARG_TEXT}, {W_NAME}, L_LINE, -1, "kill line: victim changed weapon"},
    {86, 2, {ARG_TEXT}, {W_TEAM}, L_LINE, -1, "team wins: team"},
    {88, 1, {}, {}, L_OUTPUT, -1, "client fatal: the map data does not inflate"},
    {89, 4, {ARG_INT}, {W_COUNT}, L_LINE, -1, "volume 0..10"},
    {90, 2, {ARG_TEXT}, {W_NAME}, L_REPLY, -1, "chat reply: vote to kick started (names the yes letter)"},
    {91, 1, {}, {}, L_LINE, -1, "notice: the kick vote failed"},
    {93, 1, {}, {}, L_OUTPUT, -1, "yes/no letters: yes upper, yes lower, no upper, no lower"},
    {96, 1, {}, {}, L_CENTRED, -1, "quit prompt (names the yes and no letters)"},
    {97, 1, {}, {}, L_OUTPUT, -1, "refusal: wrong version"},
    {98, 1, {}, {}, L_OUTPUT, -1, "refusal: banned"},
};

} // namespace language_table

using language_table::LANGUAGE_TEXT_USES;

// The use of text n, or nullptr when the programs do not use it (its entry
// carries kind 0).
constexpr const LanguageTextUse* find_language_text(int n)
{
    for (const LanguageTextUse& use : LANGUAGE_TEXT_USES)
        if (use.number == n)
            return &use;
    return nullptr;
}

// The argument types each kind stands for in this project's files.
constexpr bool language_kind_takes(int kind, const LanguageArgType (&types)[LANGUAGE_MAX_ARGS])
{
    LanguageArgType want[LANGUAGE_MAX_ARGS] = {};
    switch (kind) {
    case 1: break;
    case 2: want[0] = ARG_TEXT; break;
    case 3: want[0] = ARG_TEXT; want[1] = ARG_TEXT; break;
    case 4: want[0] = ARG_INT; break;
    case 5: want[0] = ARG_TEXT; want[1] = ARG_INT; break;
    case 6: want[0] = ARG_INT; want[1] = ARG_INT; want[2] = ARG_INT; break;
    case 7: want[0] = ARG_INT; want[1] = ARG_TEXT; break;
    case 9: want[0] = ARG_UNSIGNED; break;
    default: return false;
    }
    for (int i = 0; i < LANGUAGE_MAX_ARGS; i++)
        if (types[i] != want[i])
            return false;
    return true;
}

constexpr bool check_language_text_uses()
{
    int previous = -1;
    for (const LanguageTextUse& use : LANGUAGE_TEXT_USES) {
        if (use.number <= previous || use.number >= LANGUAGE_TEXT_COUNT)
            return false;
        if (!language_kind_takes(use.kind, use.types))
            return false;
        if (use.appended_to >= 0 && find_language_text(use.appended_to) == nullptr)
            return false;
        previous = use.number;
    }
    return true;
}
static_assert(check_language_text_uses(), "language text numbers ascend, and each kind matches its types");
