#include "server/grenades.h"

Grenade live_grenades[MAX_LIVE_GRENADES];
int live_grenade_count;

void remove_player_grenades(int owner)
{
    for (int i = 0; i < live_grenade_count;) {
        if (live_grenades[i].owner == owner)
            live_grenades[i] = live_grenades[--live_grenade_count];
        else
            i++;
    }
}

void clear_live_grenades()
{
    live_grenade_count = 0;
}
