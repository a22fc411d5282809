/*
 * Decides whether a new ENet peer gets a player slot. The connect word, a free slot, the last
 * kicked address and the ban list are all checked before the slot is touched, so a refused peer
 * leaves the player table as it was. An admitted peer and its player record are linked to each
 * other first, and then the map and the existing players are sent.
 */
#include "server/admission.h"

#include "server/address_list.h"
#include "server/grenades.h"
#include "server/map_transfer.h"
#include "server/player_messages.h"
#include "server/server_state.h"
#include "server/server_log.h"
#include "shared/language.h"
#include "shared/net_host.h"
#include "shared/player.h"

void clear_player_activity(int slot)
{
    Player& p = players[slot];
    p.alive = 0;
    p.key_forward = p.key_backward = p.key_left = p.key_right = 0;
    p.key_jump = p.key_crouch = p.key_sneak = p.key_use = 0;
    p.reload_end_time = 0.0;
    remove_player_grenades(slot);
}

static int find_free_slot()
{
    // Slots from the host's peer count upwards are not handed out: with 12 peers only slots 0 to
    // 11 are searched, and without a host none.
    size_t limit = game_host ? game_host->peerCount : 0;
    for (int i = 0; i < MAX_PLAYERS && (size_t)i < limit; i++)
        if (!players[i].connected)
            return i;
    return -1;
}

void admit_connection(ENetEvent* event)
{
    ENetPeer* peer = event->peer;
    if (!peer)
        return;
    uint32_t refusal = event->data != CLIENT_CONNECT_DATA ? DISCONNECT_BAD_CONNECT_DATA : 0;
    int slot = find_free_slot();
    // A silent refusal must not keep the peer, or refused clients could hold
    // every peer of the host for ever.
    if (slot < 0 || peer->address.host == last_kicked_address) {
        enet_peer_reset(peer);
        return;
    }
    char address[DOTTED_ADDRESS_SIZE];
    format_dotted_address(peer->address.host, address);
    if (is_address_listed(BAN_LIST_FILE, address))
        refusal = DISCONNECT_BANNED;
    if (refusal != 0) {
        enet_peer_disconnect(peer, refusal);
        return;
    }

    print_and_log(get_language_string(TEXT_CONNECTION_ADMITTED, (int32_t)slot, address));
    Player& p = players[slot];
    player_count++;
    player_count_changed = 1;
    p.connected = 1;
    p.id = slot;
    p.team = TEAM_NONE;
    p.admin = 0;
    clear_player_activity(slot);
    // The peer points at the id inside the player record, so the slot can be read back from the
    // peer.
    peer->data = &p.id;
    p.peer = peer;
    send_map(&p);
    send_existing_players(slot);
}
