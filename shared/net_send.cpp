/*
 * Turns a record into one ENet packet after checking it against the message table, then queues it
 * to one peer or to every connected peer. Both senders build through create_message_packet, so
 * they refuse the same bad input with -1.
 */
#include "shared/net_send.h"

#include "shared/net_host.h"

ENetPacket* create_message_packet(MessageDirection direction, const void* record, size_t length)
{
    if (!record || length == 0)
        return nullptr;
    int id = static_cast<const uint8_t*>(record)[0];
    const MessageInfo* info = find_message_info(id);
    if (!info || length > (size_t)get_message_bound(direction, id))
        return nullptr;
    return enet_packet_create(record, length, info->flag);
}

int send_message(ENetPeer* peer, MessageDirection direction, const void* record, size_t length)
{
    if (!peer)
        return -1;
    ENetPacket* packet = create_message_packet(direction, record, length);
    if (!packet)
        return -1;
    // A refused send leaves the packet with the caller, while a queued one belongs to ENet.
    if (enet_peer_send(peer, NET_CHANNEL, packet) != 0) {
        enet_packet_destroy(packet);
        return -1;
    }
    return 0;
}

int broadcast_message(ENetHost* host, const void* record, size_t length)
{
    if (!host)
        return -1;
    ENetPacket* packet = create_message_packet(MESSAGE_TO_CLIENT, record, length);
    if (!packet)
        return -1;
    // ENet destroys the packet itself when no peer is connected.
    enet_host_broadcast(host, NET_CHANNEL, packet);
    return 0;
}

void release_unsent_packet(ENetPacket* packet)
{
    // Each queued send raises referenceCount, so zero means no peer holds it.
    if (packet && packet->referenceCount == 0)
        enet_packet_destroy(packet);
}
