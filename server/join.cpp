/*
 * Turns a join request into a named and spawned player, announces him, and grants admin rights if
 * his address is listed. A team of 0 or more marks a slot as joined, so a repeated request is
 * ignored.
 */
#include "server/join.h"

#include "server/address_list.h"
#include "server/admin.h"
#include "server/player_messages.h"
#include "server/player_updates.h"
#include "server/spawn_placement.h"
#include "shared/player.h"

#include <enet/enet.h>

#include <cstdio>
#include <cstring>

// Works in place, since the write position never passes the read position. Control characters go;
// bytes from 0x80 up stay.
void clean_player_name(char* name)
{
    char* out = name;
    for (const char* in = name; *in; in++)
        if ((unsigned char)*in >= 0x20 && *in != 0x7F)
            *out++ = *in;
    *out = '\0';
}

void handle_join(int slot, const ExistingPlayer* request)
{
    Player& p = players[slot];
    if (p.team >= 0)
        return;
    char name[MESSAGE_NAME_SIZE];
    memcpy(name, request->name, sizeof name);
    // clean_player_name runs until it meets a zero byte, so one must be in place before the call.
    name[sizeof name - 1] = '\0';
    clean_player_name(name);
    init_joining_player(&p, request->weapon, slot, request->team, name);
    if (strcmp(p.name, "Doriz") == 0)
        snprintf(p.name, sizeof p.name, "Doriz%d", slot);

    float point[3];
    pick_first_spawn_point(p.team, point);
    if (spawn_player(slot, point[0], point[1]) != 0)
        return;
    send_create_player(slot, point);

    ENetPeer* peer = static_cast<ENetPeer*>(p.peer);
    if (!peer)
        return;
    char address[DOTTED_ADDRESS_SIZE];
    format_dotted_address(peer->address.host, address);
    if (is_address_listed(ADMIN_LIST_FILE, address))
        grant_admin(slot);
}
