/*
 * Checks the public address lookup at two levels: replies handed straight to the parser, and whole
 * exchanges with a fake service on 127.0.0.1. Both use a buffer of LOOKUP_BUFFER_SIZE in which the
 * bare address is left on success. Result 0 means an address was found and 1 that the reply or the
 * exchange failed.
 */
#include "server/address_lookup.h"

#include "tests/support/fake_lookup.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>

namespace {

// Runs the parser on a copy, since it leaves the body in the same buffer that held the reply.
// Longer replies are cut to one byte less than the buffer.
int parse(const std::string& reply, std::string* body)
{
    char buffer[LOOKUP_BUFFER_SIZE];
    size_t length = reply.size() < sizeof buffer ? reply.size() : sizeof buffer - 1;
    memcpy(buffer, reply.data(), length);
    int result = parse_lookup_reply(buffer, length);
    *body = buffer;
    return result;
}

TEST(AddressLookup, RepliesAreCheckedBeforeTheirBodyCounts)
{
    const std::string ok = "HTTP/1.0 200 OK\r\n";
    struct Case {
        std::string reply;
        const char* body; // nullptr: refused
    } cases[] = {
        {ok + "Content-Length: 13\r\n\r\n198.51.100.23XYZ", "198.51.100.23"},
        {"HTTP/1.1 200 OK\r\nServer: x\r\ncontent-length:  15 \r\n\r\n198.51.100.23\r\n", "198.51.100.23"},
        {ok + "Content-Length: 40\r\n\r\n198.51.100.23", "198.51.100.23"},
        {ok + "\r\n198.51.100.23", nullptr},
        {ok + "Content-Length: 13\r\n198.51.100.23", nullptr},
        {"HTTP/1.0 404 Not Found\r\nContent-Length: 13\r\n\r\n198.51.100.23", nullptr},
        {ok + "Content-Length: 5\r\n\r\nhello", nullptr},
        {ok + "Content-Length: -5\r\n\r\n198.51.100.23", nullptr},
        {ok + "Content-Length: 0x0d\r\n\r\n198.51.100.23", nullptr},
        {ok + "Content-Length: 0\r\n\r\n198.51.100.23", nullptr},
        {ok + "Content-Length: 13\r\n\r\n198.051.100.2", nullptr},
        {ok + "Content-Length: 14\r\n\r\n198.51.100.256", nullptr},
        {ok + "X-Pad: " + std::string(480, 'p') + "\r\nContent-Length: 13\r\n\r\n198.51.100.23", nullptr},
        {ok + "\r\nContent-Length: 13\r\n\r\n198.51.100.23", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        std::string body;
        int result = parse(c.reply, &body);
        EXPECT_EQ(result, c.body ? 0 : 1) << c.reply.substr(0, 60);
        if (c.body) {
            EXPECT_EQ(body, c.body);
        }
    }
}

TEST(AddressLookup, AddressNumberIsTheCommandLinesNumber)
{
    EXPECT_EQ(get_address_number("198.51.100.23"), 392442822u);
    EXPECT_EQ(get_address_number("127.0.0.1"), 16777343u);
    EXPECT_EQ(get_address_number("hello"), 0xFFFFFFFFu);
}

TEST(AddressLookup, ExchangeSendsTheRequestAndJoinsThePieces)
{
    FakeLookup fake;
    std::string reply = make_lookup_reply("198.51.100.23") + "XYZ";
    // Characters 0 to 9, 10 to 34 and the rest arrive as separate pieces, so a single read is not
    // enough to get the address.
    fake.reply = {{0, reply.substr(0, 10)}, {200, reply.substr(10, 25)}, {200, reply.substr(35)}};
    ASSERT_EQ(start_fake_lookup(&fake), 0);
    char buffer[LOOKUP_BUFFER_SIZE];
    ASSERT_EQ(lookup_public_address_at("127.0.0.1", fake.port, buffer), 0);
    EXPECT_STREQ(buffer, "198.51.100.23");
    std::vector<std::string> requests = get_lookup_requests(&fake);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0],
              "GET /n09230945.asp HTTP/1.0\r\nAccept: */*\r\nHost: 127.0.0.1\r\nUser-Agent: MSIE\r\n\r\n");
}

TEST(AddressLookup, ASilentOrMissingServiceFailsWithinItsTimeOuts)
{
    using Clock = std::chrono::steady_clock;
    char buffer[LOOKUP_BUFFER_SIZE];
    {
        FakeLookup silent;
        silent.silent_ms = 20000;
        ASSERT_EQ(start_fake_lookup(&silent), 0);
        Clock::time_point start = Clock::now();
        EXPECT_EQ(lookup_public_address_at("127.0.0.1", silent.port, buffer), 1);
        double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        // The lower bound shows that the client really waited; the upper one, below the 20000 ms
        // of silence, that it gave up by itself.
        EXPECT_GT(seconds, 2.0);
        EXPECT_LT(seconds, 15.0);
    }
    FakeLookup closed;
    ASSERT_EQ(start_fake_lookup(&closed), 0);
    // Starting and stopping a service yields a port on which nothing listens any more.
    uint16_t port = closed.port;
    stop_fake_lookup(&closed);
    EXPECT_EQ(lookup_public_address_at("127.0.0.1", port, buffer), 1);
}

// The length and the address stand behind 600 padding characters, so the part that fits holds
// neither and the lookup has to fail.
TEST(AddressLookup, AReplyLongerThanTheBufferIsCut)
{
    FakeLookup fake;
    fake.reply = {{0, "HTTP/1.0 200 OK\r\nX-Pad: " + std::string(600, 'p') + "\r\nContent-Length: 13\r\n\r\n198.51.100.23"}};
    ASSERT_EQ(start_fake_lookup(&fake), 0);
    char buffer[LOOKUP_BUFFER_SIZE];
    EXPECT_EQ(lookup_public_address_at("127.0.0.1", fake.port, buffer), 1);
}

} // namespace
