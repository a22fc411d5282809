/*
 * Runs real ENet hosts against each other over the loopback address to check how game hosts are
 * created, how message packets are built and how a disconnect ends. The fixture brackets each test
 * with enet_initialize and enet_deinitialize; the disconnect tests call start_client, which starts
 * server, creates client and waits in connect_to until both ends know of the connection.
 * net_disconnect must then return 0 when the peer confirms, and 1 when no answer comes within one
 * bounded wait or the peer is already gone.
 */
#include "shared/message_readers.h"
#include "shared/net_host.h"
#include "shared/net_send.h"
#include "tests/support/loopback_host.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

namespace {

using Clock = std::chrono::steady_clock;

double get_seconds_since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Connects a peer of host to the loopback host and waits until both sides see it.
ENetPeer* connect_to(ENetHost* host, LoopbackHost* loopback)
{
    ENetAddress address;
    enet_address_set_host(&address, "127.0.0.1");
    address.port = loopback->port;
    ENetPeer* peer = enet_host_connect(host, &address, NET_CHANNEL_COUNT, CLIENT_CONNECT_DATA);
    auto deadline = Clock::now() + std::chrono::seconds(10);
    // ENet does its work inside enet_host_service, so the handshake advances only while this loop
    // calls it. A received packet belongs to the caller and must be destroyed.
    while (peer && peer->state != ENET_PEER_STATE_CONNECTED && Clock::now() < deadline) {
        ENetEvent event;
        if (enet_host_service(host, &event, 10) > 0 && event.type == ENET_EVENT_TYPE_RECEIVE)
            enet_packet_destroy(event.packet);
    }
    // Sends the acknowledgement that finishes the handshake; the other side reports its connect
    // event only after getting it.
    enet_host_flush(host);
    if (!peer || peer->state != ENET_PEER_STATE_CONNECTED ||
        wait_for_loopback_event(loopback, ENET_EVENT_TYPE_CONNECT, 10000) < 0)
        return nullptr;
    return peer;
}

class NetHost : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(enet_initialize(), 0); }
    void TearDown() override
    {
        // Runs even after a failed ASSERT in a test. Hosts have to go before enet_deinitialize,
        // and the stop calls also meet hosts that a test did not start.
        if (client)
            enet_host_destroy(client);
        stop_loopback_host(&server);
        stop_loopback_host(&talker);
        enet_deinitialize();
    }

    // A client host of peer_count peers with one peer connected to server.
    ENetPeer* start_client(size_t peer_count = 1)
    {
        if (start_loopback_host(&server) != 0)
            return nullptr;
        client = create_net_host(nullptr, peer_count);
        return client ? connect_to(client, &server) : nullptr;
    }

    LoopbackHost server, talker;
    ENetHost* client = nullptr;
};

} // namespace

TEST_F(NetHost, GameHostsCapPacketsAtTheLargestMessageAndAllowSharedAddresses)
{
    ENetHost* host = create_net_host(nullptr, 1);
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->channelLimit, NET_CHANNEL_COUNT);
    EXPECT_NE(host->compressor.context, nullptr);
    EXPECT_EQ(host->maximumPacketSize, (size_t)MESSAGE_MAX_LENGTH);
    // ENet refuses connections beyond this count from one address, so it bounds how many players
    // can share one.
    EXPECT_GE(host->duplicatePeers, NET_DUPLICATE_PEERS_MIN);
    enet_host_destroy(host);
}

TEST_F(NetHost, PacketsTakeTheTableFlagAndNeverAnUnfitLength)
{
    MessageRecord record{};
    record.position_data.id = MSG_POSITION_DATA;
    ENetPacket* packet = create_message_packet(MESSAGE_TO_SERVER, &record, sizeof(PositionData));
    ASSERT_NE(packet, nullptr);
    EXPECT_EQ(packet->flags & ENET_PACKET_FLAG_UNSEQUENCED, (uint32_t)ENET_PACKET_FLAG_UNSEQUENCED);
    EXPECT_EQ(packet->dataLength, sizeof(PositionData));
    enet_packet_destroy(packet);

    record.chat_message = ChatMessage{MSG_CHAT_MESSAGE, 0, CHAT_ALL, "hi"};
    packet = create_message_packet(MESSAGE_TO_CLIENT, &record, (size_t)get_chat_length(&record.chat_message));
    ASSERT_NE(packet, nullptr);
    EXPECT_EQ(packet->flags & ENET_PACKET_FLAG_RELIABLE, (uint32_t)ENET_PACKET_FLAG_RELIABLE);
    EXPECT_EQ(packet->dataLength, 6u);
    // 3 header bytes, 2 of text and the NUL make 6; the literal's own NUL is the sixth byte
    // compared.
    EXPECT_EQ(memcmp(packet->data, "\x0e\x00\x01hi", 6), 0);
    enet_packet_destroy(packet);

    // The record still holds a chat message, whose bound is 113, so 114 is one too many. Further
    // down the first byte picks a message that does not travel the given way.
    EXPECT_EQ(create_message_packet(MESSAGE_TO_CLIENT, &record, 0), nullptr);
    EXPECT_EQ(create_message_packet(MESSAGE_TO_CLIENT, &record, 114), nullptr);
    EXPECT_EQ(create_message_packet(MESSAGE_TO_CLIENT, nullptr, 4), nullptr);
    record.bytes[0] = MSG_WORLD_UPDATE;
    EXPECT_EQ(create_message_packet(MESSAGE_TO_SERVER, &record, 772), nullptr);
    record.bytes[0] = MSG_CHANGE_TEAM;
    EXPECT_EQ(create_message_packet(MESSAGE_TO_CLIENT, &record, 3), nullptr);
    record.bytes[0] = 31;
    EXPECT_EQ(create_message_packet(MESSAGE_TO_CLIENT, &record, 3), nullptr);
}

TEST_F(NetHost, DisconnectEndsAtTheConfirmation)
{
    ENetPeer* peer = start_client();
    ASSERT_NE(peer, nullptr);

    EXPECT_EQ(net_disconnect(client, peer), 0);
    int index = wait_for_loopback_event(&server, ENET_EVENT_TYPE_DISCONNECT, 10000);
    ASSERT_GE(index, 0);
    EXPECT_EQ(get_loopback_events(&server)[index].data, 0u);
    EXPECT_EQ(net_disconnect(client, peer), 1); // already gone: nothing to wait for
}

TEST_F(NetHost, DisconnectFromASilentPeerEndsWithAResetAfterOneWait)
{
    ENetPeer* peer = start_client();
    ASSERT_NE(peer, nullptr);
    pause_loopback_host(&server);

    Clock::time_point start = Clock::now();
    EXPECT_EQ(net_disconnect(client, peer), 1);
    double seconds = get_seconds_since(start);
    // The paused server confirms nothing, so the full wait of at least 2 seconds must pass before
    // the peer is reset on this side.
    EXPECT_GE(seconds, 2.0);
    EXPECT_LT(seconds, 15.0);
    EXPECT_EQ(peer->state, ENET_PEER_STATE_DISCONNECTED);
}

// Traffic that keeps arriving while the peer stays silent must not hold the
// disconnect up: the wait has one deadline, not one per event.
TEST_F(NetHost, DisconnectKeepsItsDeadlineWhileOtherTrafficArrives)
{
    // Notices go out at least 50 ms apart but keep coming, so a wait that began anew with each
    // event would not run out. The callback is set before the host starts, so it is in place from
    // the first tick.
    talker.on_tick = [last_talk = Clock::time_point()](LoopbackHost* self) mutable {
        if (Clock::now() - last_talk < std::chrono::milliseconds(50))
            return;
        last_talk = Clock::now();
        const uint8_t notice[] = {MSG_NOTICE, MESSAGE_NO_PLAYER, TEXT_VOTE_FAILED};
        broadcast_message(self->host, notice, sizeof notice);
    };
    ASSERT_EQ(start_loopback_host(&talker), 0);
    // Two peers are needed, one for the silent server and one for the talker.
    ENetPeer* peer = start_client(2);
    ASSERT_NE(peer, nullptr);
    ASSERT_NE(connect_to(client, &talker), nullptr);
    // Without the deadline only ENet's own time-out would end the wait.
    enet_peer_timeout(peer, 0, 60000, 60000);
    pause_loopback_host(&server);

    Clock::time_point start = Clock::now();
    EXPECT_EQ(net_disconnect(client, peer), 1);
    EXPECT_LT(get_seconds_since(start), 15.0);
}
