/*
 * Keeps both teams' names and colours in one global table, which other code such as load_models
 * also reads directly.
 */
#include "client/game/teams.h"

#include <cstring>

TeamInfo teams[2];

void set_team_info(const char* name, int team, uint32_t color)
{
    if (team < 0 || team > 1)
        return;
    strncpy(teams[team].name, name, TEAM_NAME_SIZE - 1);
    // strncpy writes no NUL when the name has 9 characters or more.
    teams[team].name[TEAM_NAME_SIZE - 1] = 0;
    teams[team].color = color;
}

const char* get_team_name(int team)
{
    return team == 0 || team == 1 ? teams[team].name : "";
}
