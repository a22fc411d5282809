/*
 * Delivers one shared packet to the recipients a rule picks. The slot-based sends pass a predicate
 * to send_to_slots, while the peer-based ones walk the host's peer table and so also reach clients
 * without a slot. Whatever is meant for a slot goes through queue_packet_to_slot, which lets a
 * pending map transfer hold it back. The creator of a packet releases it after its loop, once
 * every recipient has had the chance to take a reference.
 */
#include "server/peer_send.h"

#include "server/map_transfer.h"
#include "server/player_slots.h"
#include "server/server_state.h"
#include "shared/net_host.h"
#include "shared/net_send.h"
#include "shared/player.h"

#include <cmath>

int queue_packet_to_slot(int slot, ENetPacket* packet)
{
    if (slot < 0 || slot >= MAX_PLAYERS || !players[slot].connected || !players[slot].peer)
        return -1;
    // Holding comes before sending, or this packet would overtake the map stream; a held packet
    // counts as success.
    if (hold_for_map_transfer(slot, packet))
        return 0;
    return enet_peer_send(static_cast<ENetPeer*>(players[slot].peer), NET_CHANNEL, packet);
}

// A connected slot with a negative team has not joined yet and is left out of game messages.
static int is_joined(int slot)
{
    return players[slot].connected && players[slot].team >= 0;
}

// Sends one packet to every slot that rule admits.
template <class Rule> static void send_to_slots(const void* record, size_t length, Rule rule)
{
    ENetPacket* packet = create_message_packet(MESSAGE_TO_CLIENT, record, length);
    if (!packet)
        return;
    for (int i = 0; i < MAX_PLAYERS; i++)
        if (rule(i))
            queue_packet_to_slot(i, packet);
    // Queued and held packets carry references of their own, so this frees only a packet that
    // nobody took.
    release_unsent_packet(packet);
}

void send_to_player(int slot, const void* record, size_t length)
{
    send_to_slots(record, length, [slot](int i) { return i == slot; });
}

// Sends to the connected peers of the game host; with every_peer 0 only to
// those without a slot.
static void send_to_peers(const void* record, size_t length, int every_peer)
{
    if (!game_host)
        return;
    ENetPacket* packet = create_message_packet(MESSAGE_TO_CLIENT, record, length);
    if (!packet)
        return;
    for (size_t i = 0; i < game_host->peerCount; i++) {
        ENetPeer* peer = &game_host->peers[i];
        if (peer->state != ENET_PEER_STATE_CONNECTED)
            continue;
        int slot = get_peer_player(peer);
        // Without a slot there is no map transfer to wait for, so the packet goes straight to the
        // peer.
        if (slot < 0)
            enet_peer_send(peer, NET_CHANNEL, packet);
        else if (every_peer)
            queue_packet_to_slot(slot, packet);
    }
    release_unsent_packet(packet);
}

void send_to_all_peers(const void* record, size_t length)
{
    send_to_peers(record, length, 1);
}

void send_to_peers_without_slot(const void* record, size_t length)
{
    send_to_peers(record, length, 0);
}

void send_to_joined(const void* record, size_t length)
{
    send_to_slots(record, length, is_joined);
}

void send_to_team(const void* record, size_t length, int sender)
{
    int team = players[sender].team;
    send_to_slots(record, length, [team](int i) { return is_joined(i) && players[i].team == team; });
}

void send_to_others(const void* record, size_t length, int sender)
{
    send_to_slots(record, length, [sender](int i) { return i != sender && is_joined(i); });
}

void send_to_nearby(const void* record, size_t length, int sender)
{
    const float* eye = players[sender].eye;
    // The area is a square with its edge included, and height is ignored: offsets of 32 and 32
    // pass, 33 and 0 do not.
    send_to_slots(record, length, [sender, eye](int i) {
        return i != sender && is_joined(i) && std::fabs(players[i].eye[0] - eye[0]) <= 32.0f &&
               std::fabs(players[i].eye[1] - eye[1]) <= 32.0f;
    });
}
