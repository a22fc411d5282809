/*
 * Keeps one ENet host with a single outgoing peer and uses it to announce this game and its player
 * count. Connecting fills master_host and master_peer, which the other functions share, so
 * registration and counts need a peer first. Both only queue packets; servicing the host sends
 * them and takes in events. Closing resets both pointers, after which the other calls find nothing
 * to work on.
 */
#include "server/master_link.h"

#include "server/server_log.h"
#include "server/server_state.h"
#include "shared/language.h"
#include "shared/net_host.h"

#include <cstring>

ENetHost* master_host = nullptr;
ENetPeer* master_peer = nullptr;
time_t next_master_update = 0;

int connect_master_at(const char* host_name, uint16_t port)
{
    master_host = create_net_host(nullptr, 1);
    if (!master_host)
        return 1;
    ENetAddress address;
    if (enet_address_set_host(&address, host_name) != 0)
        return 1;
    address.port = port;
    master_peer = enet_host_connect(master_host, &address, NET_CHANNEL_COUNT, MASTER_CONNECT_DATA);
    if (!master_peer)
        return 1;
    ENetEvent event;
    // A timeout, or a first event other than the connection, counts as failure.
    if (enet_host_service(master_host, &event, NET_CONNECT_WAIT_MS) > 0 && event.type == ENET_EVENT_TYPE_CONNECT)
        return 0;
    return 1;
}

int connect_to_master()
{
    return connect_master_at(KMR_MASTER_HOST, MASTER_PORT);
}

int send_master_registration(uint32_t max_players, const char* name)
{
    // Two bytes beyond the name hold the player limit and the NUL, so a 4-character name makes a
    // 6-byte packet.
    uint8_t registration[MASTER_NAME_LENGTH + 2];
    size_t name_length = strnlen(name, MASTER_NAME_LENGTH);
    registration[0] = (uint8_t)max_players;
    memcpy(registration + 1, name, name_length);
    registration[1 + name_length] = '\0';
    if (!master_peer)
        return -1;
    ENetPacket* packet = enet_packet_create(registration, name_length + 2, ENET_PACKET_FLAG_RELIABLE);
    if (!packet)
        return -1;
    // ENet takes the packet over only when the send succeeds; a refused one is still ours to
    // destroy.
    if (enet_peer_send(master_peer, NET_CHANNEL, packet) != 0) {
        enet_packet_destroy(packet);
        return -1;
    }
    return 0;
}

// The packet refers to the live counter, so a retransmission carries the
// count of its own moment.
static void send_master_player_count()
{
    ENetPacket* packet =
        enet_packet_create(&player_count, 1, ENET_PACKET_FLAG_RELIABLE | ENET_PACKET_FLAG_NO_ALLOCATE);
    if (packet && enet_peer_send(master_peer, NET_CHANNEL, packet) != 0)
        enet_packet_destroy(packet);
}

void offer_player_count(time_t now)
{
    // A count offered at second 100 sets the mark to 110, so the next goes at 111 at the earliest;
    // a change in between keeps its flag until then.
    if (!player_count_changed || now <= next_master_update)
        return;
    if (master_peer)
        send_master_player_count();
    next_master_update = now + 10;
    player_count_changed = 0;
}

void service_master_host()
{
    ENetEvent event;
    while (master_host && enet_host_service(master_host, &event, 0) > 0) {
        if (event.type == ENET_EVENT_TYPE_DISCONNECT)
            print_and_log(get_language_string(TEXT_MASTER_DISCONNECTED));
        else if (event.type == ENET_EVENT_TYPE_RECEIVE)
            enet_packet_destroy(event.packet);
    }
}

void close_master_link()
{
    if (!master_host)
        return;
    // The peer lives in the host's memory, so it is disconnected before the host is destroyed.
    if (master_peer)
        net_disconnect(master_host, master_peer);
    enet_host_destroy(master_host);
    master_host = nullptr;
    master_peer = nullptr;
}
