/*
 * Runs the bot client against a small ENet server in the same process, over the loopback network.
 * A test starts the server, connects the bot, then waits until the expected event or message has
 * been recorded on either side before comparing bytes. The waits have time limits, so a lost
 * packet fails a test instead of hanging it. Both ends must be closed before ENet itself is shut
 * down, which the fixture does in that order.
 */
#include "shared/message_readers.h"
#include "shared/net_send.h"
#include "tests/support/bot_client.h"
#include "tests/support/loopback_host.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class BotClientTest : public ::testing::Test {
protected:
    // A fatal failure here makes the test framework skip the test body, so no host is created
    // without ENet.
    void SetUp() override { ASSERT_EQ(enet_initialize(), 0); }
    void TearDown() override
    {
        // This also runs after the test that has already closed its bot, so closing twice has to
        // work.
        bot_close(&bot);
        stop_loopback_host(&server);
        enet_deinitialize();
    }

    // The stand-in server refuses a wrong connect word with 97 and otherwise
    // greets each newcomer with three messages.
    void start_server()
    {
        server.on_event = [](LoopbackHost*, const ENetEvent& event) {
            if (event.type != ENET_EVENT_TYPE_CONNECT)
                return;
            // On a connect event, data is the word the client passed when connecting.
            if (event.data != CLIENT_CONNECT_DATA) {
                enet_peer_disconnect(event.peer, DISCONNECT_BAD_CONNECT_DATA);
                // A refused client gets no greeting, which is why its list of received messages
                // stays empty.
                return;
            }
            const PlayerLeft left{MSG_PLAYER_LEFT, 4};
            const Kill kill{MSG_KILL, 1, 2, 0, 5};
            const ChatMessage chat{MSG_CHAT_MESSAGE, MESSAGE_NO_PLAYER, CHAT_SYSTEM, "hi"};
            send_message(event.peer, MESSAGE_TO_CLIENT, &left, sizeof left);
            send_message(event.peer, MESSAGE_TO_CLIENT, &kill, sizeof kill);
            // The chat is sent at its used length, not the size of the struct, so "hi" makes 6
            // bytes: id, sender, kind, two letters and the closing zero.
            send_message(event.peer, MESSAGE_TO_CLIENT, &chat, (size_t)get_chat_length(&chat));
        };
        ASSERT_EQ(start_loopback_host(&server), 0);
    }

    LoopbackHost server;
    BotClient bot;
};

} // namespace

TEST_F(BotClientTest, ConnectsFromItsOwnAddressAndRecordsMessagesInOrder)
{
    start_server();
    BotOptions options;
    // A loopback address other than the server's shows that the bot really binds to the one it was
    // given.
    options.bind_address = "127.0.0.7";
    ASSERT_EQ(bot_connect(&bot, "127.0.0.1", server.port, options), 0);

    int connect = wait_for_loopback_event(&server, ENET_EVENT_TYPE_CONNECT, 10000);
    ASSERT_GE(connect, 0);
    ENetAddress own;
    // ENet converts the text to its own numeric form, the same form in which the event holds the
    // peer's address.
    enet_address_set_host(&own, "127.0.0.7");
    EXPECT_EQ(get_loopback_events(&server)[connect].address, own.host);
    EXPECT_EQ(get_loopback_events(&server)[connect].data, CLIENT_CONNECT_DATA);

    // The chat is the last of the three greetings, so the two before it must be recorded once it
    // is there.
    ASSERT_GE(bot_wait_for_message(&bot, MSG_CHAT_MESSAGE, 10000), 0);
    ASSERT_EQ(bot.received.size(), 3u);
    EXPECT_EQ(bot.received[0].bytes, (std::vector<uint8_t>{MSG_PLAYER_LEFT, 4}));
    EXPECT_EQ(bot.received[1].id, MSG_KILL);
    EXPECT_EQ(bot.received[2].bytes, (std::vector<uint8_t>{MSG_CHAT_MESSAGE, 255, 3, 'h', 'i', 0}));
}

// Well-formed messages go through the table; raw ones may be anything the
// server must survive, an empty packet included.
TEST_F(BotClientTest, SendsMessagesAndRawBytesOfAnyLength)
{
    start_server();
    ASSERT_EQ(bot_connect(&bot, "127.0.0.1", server.port), 0);

    const InputData input{MSG_INPUT_DATA, 9, {}, INPUT_FORWARD | INPUT_JUMP, {}};
    EXPECT_EQ(bot_send(&bot, &input, sizeof input), 0);
    const uint8_t world[772] = {MSG_WORLD_UPDATE};
    // This one is refused before sending, so the server counts four packets below, not five.
    EXPECT_EQ(bot_send(&bot, world, sizeof world), -1); // the server's message

    std::vector<uint8_t> over_long(114, 'x');
    over_long[0] = MSG_CHAT_MESSAGE;
    EXPECT_EQ(bot_send_raw(&bot, nullptr, 0), 0);
    const uint8_t one = MSG_POSITION_DATA;
    EXPECT_EQ(bot_send_raw(&bot, &one, 1), 0);
    EXPECT_EQ(bot_send_raw(&bot, over_long.data(), over_long.size()), 0);

    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::vector<std::vector<uint8_t>> packets;
    // The bot has to be serviced for its queued packets to go out. The list is rebuilt on each
    // round because the server's event list is read from its start every time.
    while (packets.size() < 4 && std::chrono::steady_clock::now() < deadline) {
        bot_service(&bot, 10);
        packets.clear();
        for (const LoopbackEvent& event : get_loopback_events(&server))
            if (event.type == ENET_EVENT_TYPE_RECEIVE)
                packets.push_back(event.bytes);
    }
    ASSERT_EQ(packets.size(), 4u);
    // Two padding bytes sit between the player number and the keys, and three follow the keys,
    // which makes 8 bytes.
    EXPECT_EQ(packets[0], (std::vector<uint8_t>{MSG_INPUT_DATA, 9, 0, 0, INPUT_FORWARD | INPUT_JUMP, 0, 0, 0}));
    EXPECT_TRUE(packets[1].empty());
    EXPECT_EQ(packets[2], std::vector<uint8_t>{one});
    EXPECT_EQ(packets[3], over_long);
}

TEST_F(BotClientTest, SeesARefusalWithItsReason)
{
    start_server();
    BotOptions options;
    options.connect_data = 12345;
    // Connecting still succeeds, because the server accepts the connection first and refuses it
    // afterwards with a disconnect that carries the reason.
    ASSERT_EQ(bot_connect(&bot, "127.0.0.1", server.port, options), 0);
    ASSERT_EQ(bot_wait_for_disconnect(&bot, 10000), 0);
    EXPECT_EQ(bot.disconnect_data, DISCONNECT_BAD_CONNECT_DATA);
    EXPECT_TRUE(bot.received.empty());
}

TEST_F(BotClientTest, ClosesWithAnOrderlyDisconnect)
{
    start_server();
    ASSERT_EQ(bot_connect(&bot, "127.0.0.1", server.port), 0);
    bot_close(&bot);
    int index = wait_for_loopback_event(&server, ENET_EVENT_TYPE_DISCONNECT, 10000);
    ASSERT_GE(index, 0);
    // A plain close gives no reason, so the server reads 0.
    EXPECT_EQ(get_loopback_events(&server)[index].data, 0u);
    EXPECT_EQ(bot.host, nullptr);
}
