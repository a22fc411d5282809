// The real server program's link to a fake master server and its lookup of
// the public address at a fake lookup service.
#include "tests/e2e/e2e_helpers.h"

#include "tests/support/fake_lookup.h"
#include "tests/support/fake_master.h"
#include "tests/support/test_maps.h"

namespace {

// Plays the two outside services the server talks to, a master server and an address lookup, and
// checks both what they receive and what the server prints about it. A test first starts its fake,
// then writes the settings with configure(), then starts the server, because both services are
// contacted during start-up. The fakes are locals of the test body and are gone before TearDown
// shuts ENet down.
struct OutsideServicesTest : testing::Test {
    ServerProcess server;

    void SetUp() override
    {
        load_test_language();
        ASSERT_EQ(enet_initialize(), 0);
        ASSERT_EQ(make_server_folder(&server), 0);
        std::vector<uint8_t> map = make_slab_map(10, 12, 0x336699);
        write_server_file(&server, "vxl/foo.vxl", map);
    }
    void TearDown() override { enet_deinitialize(); }
    // Replaces the whole settings file, so call it once and before the start. The lines land in
    // the [server] section; an empty string leaves just the map.
    void configure(const std::string& lines) { write_server_file(&server, "server_config.ini", "[server]\nmap = foo\n" + lines); }
    // Gives the first position, or npos, the largest value there is. In a comparison a < b a
    // missing a therefore always fails, while a missing b passes.
    size_t find(int text) { return get_server_output(&server).find(message_of(text)); }
};

// Copies the matching events in the order the host recorded them, so a test can count them and
// look at each.
std::vector<LoopbackEvent> events_of_type(LoopbackHost* host, ENetEventType type)
{
    std::vector<LoopbackEvent> found;
    for (const LoopbackEvent& event : get_loopback_events(host))
        if (event.type == type)
            found.push_back(event);
    return found;
}

TEST_F(OutsideServicesTest, RegistrationNamesTheLimitAndACutName)
{
    FakeMaster master;
    ASSERT_EQ(start_fake_master(&master), 0);
    // Longer than a registration keeps. The expected packet is built from the same full name, so
    // the helper has to cut it just as the server does.
    std::string name(40, 'N');
    configure("register = 1\nplayers = 12\nname = " + name + "\n");
    ASSERT_NE(start_and_wait_until_running(&server), std::string::npos) << get_server_output(&server);
    // Each text in this chain but the last stands once on the left side, which proves that it was
    // printed as well as in order.
    EXPECT_LT(find(TEXT_MASTER_CONNECTING), find(TEXT_MASTER_CONNECTED));
    EXPECT_LT(find(TEXT_MASTER_CONNECTED), find(TEXT_REGISTRATION_SENT));
    EXPECT_LT(find(TEXT_REGISTRATION_SENT), find(TEXT_SERVER_STARTED));
    EXPECT_LT(find(TEXT_SERVER_STARTED), find(TEXT_WAITING_FOR_PLAYERS));
    EXPECT_LT(find(TEXT_WAITING_FOR_PLAYERS), find(TEXT_LOOKING_UP_ADDRESS));
    EXPECT_EQ(find(TEXT_MASTER_FAILED), std::string::npos);

    // The server's own output can be ahead of the packet, so the fake is given time to receive it.
    ASSERT_GE(wait_for_loopback_event(&master.host, ENET_EVENT_TYPE_RECEIVE, 5000), 0);
    std::vector<LoopbackEvent> connects = events_of_type(&master.host, ENET_EVENT_TYPE_CONNECT);
    ASSERT_EQ(connects.size(), 1u);
    // The number a client hands over with its ENet connection request, available before any
    // packet.
    EXPECT_EQ(connects[0].data, 29u);
    std::vector<LoopbackEvent> packets = events_of_type(&master.host, ENET_EVENT_TYPE_RECEIVE);
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].bytes, make_master_registration(12, name));
    EXPECT_EQ(packets[0].channel, 0);
    EXPECT_TRUE(packets[0].flags & ENET_PACKET_FLAG_RELIABLE);

    // Quitting disconnects from the master server in order.
    quit_server(&server);
    // By ENet's defaults a peer that just vanishes is noticed after five seconds at the earliest,
    // so an event within three comes from a real disconnect.
    EXPECT_GE(wait_for_loopback_event(&master.host, ENET_EVENT_TYPE_DISCONNECT, 3000), 0);
}

TEST_F(OutsideServicesTest, UnreachableMasterLeavesTheServerRunningUnlisted)
{
    // No fake is started, so nothing answers the connection attempt.
    configure("register = 1\n");
    ASSERT_NE(start_and_wait_until_running(&server), std::string::npos) << get_server_output(&server);
    EXPECT_LT(find(TEXT_MASTER_CONNECTING), find(TEXT_MASTER_FAILED));
    EXPECT_LT(find(TEXT_MASTER_FAILED), find(TEXT_SERVER_STARTED));
    EXPECT_LT(find(TEXT_SERVER_STARTED), find(TEXT_WAITING_FOR_PLAYERS));
    EXPECT_EQ(find(TEXT_MASTER_CONNECTED), std::string::npos);
    // Failing to register must not cost the server its game port.
    EXPECT_EQ(is_udp_port_taken(E2E_GAME_PORT), 1);
    quit_server(&server);
}

TEST_F(OutsideServicesTest, WithoutRegistrationTheMasterHearsNothing)
{
    FakeMaster master;
    ASSERT_EQ(start_fake_master(&master), 0);
    configure("register = 0\n");
    ASSERT_NE(start_and_wait_until_running(&server), std::string::npos);
    EXPECT_EQ(find(TEXT_MASTER_CONNECTING), std::string::npos);
    // This text belongs to the registration steps; without them it is left out although the server
    // runs.
    EXPECT_EQ(find(TEXT_SERVER_STARTED), std::string::npos);
    quit_server(&server);
    // Read after the server has quit, so a contact at shutdown would count too.
    EXPECT_TRUE(get_loopback_events(&master.host).empty());
}

TEST_F(OutsideServicesTest, MasterDisconnectIsLoggedAndNotRepaired)
{
    FakeMaster master;
    ASSERT_EQ(start_fake_master(&master), 0);
    configure("register = 1\nlogging = 1\nlogfolder = .\nlogfilename = server.log\n");
    ASSERT_NE(start_and_wait_until_running(&server), std::string::npos);
    // There has to be a connected peer before the master can drop it.
    ASSERT_GE(wait_for_loopback_event(&master.host, ENET_EVENT_TYPE_CONNECT, 5000), 0);
    disconnect_fake_master_peers(&master);
    EXPECT_NE(wait_for_output(&server, message_of(TEXT_MASTER_DISCONNECTED), 10000), std::string::npos);
    // No new connection follows.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    // Still the one connection from start-up: the server does not try again.
    EXPECT_EQ(events_of_type(&master.host, ENET_EVENT_TYPE_CONNECT).size(), 1u);
    quit_server(&server);
    EXPECT_NE(read_server_file(&server, "server.log").find("[INFO] " + language_text(TEXT_MASTER_DISCONNECTED) + "\n"), std::string::npos);
}

TEST_F(OutsideServicesTest, LookupReplyInPiecesGivesTheAddressNumber)
{
    FakeLookup lookup;
    // The extra letters after the reply must not end up in the address.
    std::string reply = make_lookup_reply("198.51.100.23") + "XYZ";
    // Cut after 12 and after 32 characters, so one read does not give the whole reply and the
    // server has to put the parts together.
    lookup.reply = {{0, reply.substr(0, 12)}, {300, reply.substr(12, 20)}, {300, reply.substr(32)}};
    ASSERT_EQ(start_fake_lookup(&lookup, 80), 0);
    configure("");
    ASSERT_NE(start_and_wait_until_running(&server), std::string::npos);
    // The address is printed as one number with its first part lowest: 198 + 51 * 256 + 100 *
    // 65536 + 23 * 16777216 = 392442822.
    EXPECT_NE(get_server_output(&server).find(message_of(TEXT_PUBLIC_ADDRESS, 392442822u)), std::string::npos);
    std::vector<std::string> requests = get_lookup_requests(&lookup);
    ASSERT_EQ(requests.size(), 1u);
    // rfind from position 0 can match at the very start alone, so this tests the beginning of the
    // request.
    EXPECT_EQ(requests[0].rfind("GET /n09230945.asp HTTP/1.0\r\n", 0), 0u);
    quit_server(&server);
}

TEST_F(OutsideServicesTest, BadLookupReplyIsReportedAsNotFound)
{
    FakeLookup lookup;
    // The body is a good address of exactly 13 characters, which leaves the 404 as the one reason
    // to refuse it.
    lookup.reply = {{0, "HTTP/1.0 404 Not Found\r\nContent-Length: 13\r\n\r\n198.51.100.23"}};
    ASSERT_EQ(start_fake_lookup(&lookup, 80), 0);
    configure("");
    ASSERT_NE(start_and_wait_until_running(&server), std::string::npos);
    EXPECT_NE(find(TEXT_NO_PUBLIC_ADDRESS), std::string::npos);
    // All bits set is what a failed address conversion commonly returns; it must not be shown as
    // an address.
    EXPECT_EQ(get_server_output(&server).find(language_text(TEXT_PUBLIC_ADDRESS, 0xFFFFFFFFu)), std::string::npos);
    EXPECT_EQ(is_udp_port_taken(E2E_GAME_PORT), 1);
    quit_server(&server);
}

} // namespace
