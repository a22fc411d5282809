#include "shared/net_host.h"

#include "shared/messages.h"

#include <chrono>

ENetHost* create_net_host(const ENetAddress* address, size_t peer_count)
{
    ENetHost* host = enet_host_create(address, peer_count, NET_CHANNEL_COUNT, 0, 0);
    if (!host)
        return nullptr;
    if (enet_host_compress_with_range_coder(host) != 0) {
        enet_host_destroy(host);
        return nullptr;
    }
    // ENet applies the cap to sends as well, so it fits the largest message
    // either way; anything longer is refused before it is reassembled.
    host->maximumPacketSize = MESSAGE_MAX_LENGTH;
    host->duplicatePeers = peer_count > NET_DUPLICATE_PEERS_MIN ? peer_count : NET_DUPLICATE_PEERS_MIN;
    return host;
}

int net_disconnect(ENetHost* host, ENetPeer* peer)
{
    if (!host || !peer)
        return 1;
    if (peer->state == ENET_PEER_STATE_DISCONNECTED)
        return 1;
    enet_peer_disconnect(peer, 0);

    // One deadline for the whole wait: a peer that keeps talking must not
    // hold the shutdown up.
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(NET_DISCONNECT_WAIT_MS);
    for (;;) {
        long long left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            break;
        ENetEvent event;
        if (enet_host_service(host, &event, (enet_uint32)left) <= 0)
            break;
        if (event.type == ENET_EVENT_TYPE_RECEIVE)
            enet_packet_destroy(event.packet);
        else if (event.type == ENET_EVENT_TYPE_DISCONNECT && event.peer == peer)
            return 0;
    }
    enet_peer_reset(peer);
    return 1;
}
