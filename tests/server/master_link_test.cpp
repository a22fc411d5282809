/*
 * Runs the server's link to a master against a fake master on the loopback address, covering
 * registration, the limit on how often player counts go out, disconnection and a master that does
 * not answer. The link and the player count live in globals, so the fixture connects and resets
 * them before each test and closes the link afterwards. Times are passed in as numbers, so the
 * eleven-second rule is tested without waiting.
 */
#include "server/master_link.h"

#include "server/server_state.h"
#include "shared/net_host.h"
#include "tests/support/fake_master.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

struct MasterLinkTest : testing::Test {
    FakeMaster master;

    void SetUp() override
    {
        ASSERT_EQ(enet_initialize(), 0);
        // Port 0 lets the system pick a free port, which is then read back for the connection.
        ASSERT_EQ(start_fake_master(&master, 0), 0);
        ASSERT_EQ(connect_master_at("127.0.0.1", master.host.port), 0);
        player_count = 0;
        player_count_changed = 0;
        // Zero lies before any time the tests pass in, so the first offer is sent at once.
        next_master_update = 0;
    }
    void TearDown() override
    {
        // The link is closed while ENet is still running; ENet itself goes last, after both hosts.
        close_master_link();
        stop_loopback_host(&master.host);
        enet_deinitialize();
    }
    // Services the link until the fake holds count events of type.
    std::vector<LoopbackEvent> wait_for_events(size_t count, ENetEventType type = ENET_EVENT_TYPE_RECEIVE)
    {
        std::vector<LoopbackEvent> found;
        // Gives up after 300 rounds of 10 ms, about 3 seconds, and returns what it has, so callers
        // must check the size.
        for (int i = 0; i < 300 && found.size() < count; i++) {
            service_master_host();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            // The fake returns its whole list each time, so without clearing, earlier events would
            // be counted again.
            found.clear();
            for (const LoopbackEvent& event : get_loopback_events(&master.host))
                if (event.type == type)
                    found.push_back(event);
        }
        return found;
    }
    std::vector<LoopbackEvent> wait_for_packets(size_t count) { return wait_for_events(count); }
};

TEST_F(MasterLinkTest, RegistrationCarriesTheLimitAndAtMost31Characters)
{
    std::vector<LoopbackEvent> connects = wait_for_events(1, ENET_EVENT_TYPE_CONNECT);
    ASSERT_EQ(connects.size(), 1u);
    EXPECT_EQ(connects[0].data, MASTER_CONNECT_DATA);

    std::string name(40, 'N');
    ASSERT_EQ(send_master_registration(12, name.c_str()), 0);
    std::vector<LoopbackEvent> packets = wait_for_packets(1);
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].bytes, make_master_registration(12, name));
    EXPECT_EQ(packets[0].channel, 0);
    EXPECT_TRUE(packets[0].flags & ENET_PACKET_FLAG_RELIABLE);
}

TEST_F(MasterLinkTest, CountGoesOutAtMostOnceInElevenSeconds)
{
    const time_t s = 100000;
    player_count = 1;
    player_count_changed = 1;
    offer_player_count(s);
    EXPECT_EQ(player_count_changed, 0);
    ASSERT_EQ(wait_for_packets(1).size(), 1u);

    player_count = 2;
    player_count_changed = 1;
    offer_player_count(s + 2);
    player_count = 3;
    offer_player_count(s + 5);
    offer_player_count(s + 10);
    EXPECT_EQ(player_count_changed, 1);
    // The offers at 2, 5 and 10 seconds were held back with the flag still set. This one sends the
    // count as it is now, 3; the 2 is never sent.
    offer_player_count(s + 11);
    EXPECT_EQ(player_count_changed, 0);
    std::vector<LoopbackEvent> packets = wait_for_packets(2);
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(packets[0].bytes, std::vector<uint8_t>{1});
    EXPECT_EQ(packets[1].bytes, std::vector<uint8_t>{3});
    // Nothing changed since: nothing more goes out.
    offer_player_count(s + 30);
    // Asking for one packet more than expected waits out the full time, which shows that no third
    // one comes.
    EXPECT_EQ(wait_for_packets(3).size(), 2u);
}

TEST_F(MasterLinkTest, DisconnectionIsReportedAndTheLinkStaysDown)
{
    disconnect_fake_master_peers(&master);
    testing::internal::CaptureStdout();
    for (int i = 0; i < 300 && master_peer->state != ENET_PEER_STATE_DISCONNECTED; i++) {
        service_master_host();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n\n");
    EXPECT_NE(master_peer, nullptr);
    // Counts are still offered to the gone peer, without effect.
    player_count_changed = 1;
    offer_player_count(200000);
    // The flag is cleared even though the packet cannot be delivered, so the count is not offered
    // again until it next changes.
    EXPECT_EQ(player_count_changed, 0);
    EXPECT_EQ(wait_for_packets(1).size(), 0u);
}

TEST(MasterLink, NoMasterFailsAfterTheWaitAndKeepsTheHost)
{
    ASSERT_EQ(enet_initialize(), 0);
    FakeMaster probe;
    ASSERT_EQ(start_fake_master(&probe, 0), 0);
    // A host that was just started and stopped gives a port where nobody is listening.
    uint16_t port = probe.host.port;
    stop_loopback_host(&probe.host);
    EXPECT_EQ(connect_master_at("127.0.0.1", port), 1);
    // The host and peer remain after a failed connection, so close_master_link is still needed
    // before ENet is shut down.
    EXPECT_NE(master_host, nullptr);
    EXPECT_NE(master_peer, nullptr);
    close_master_link();
    enet_deinitialize();
}

} // namespace
