#pragma once
#include <cstdint>

// The two teams as the server names and colours them in every StateData.

constexpr int TEAM_NAME_SIZE = 10; // 9 characters and a NUL

struct TeamInfo {
    char name[TEAM_NAME_SIZE];
    uint32_t color; // 0xFFRRGGBB
};

extern TeamInfo teams[2];

// Copies at most 9 characters of name and the colour into teams[team];
// another team index changes nothing.
void set_team_info(const char* name, int team, uint32_t color);

// The name of team 0 or 1; the empty text for any other value (a player
// without a team, or a number from a message that names no team).
const char* get_team_name(int team);
