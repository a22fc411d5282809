/*
 * Runs the heartbeat against a small service on the same machine and checks what it asks, what it
 * writes on standard error and when it starts. The request runs on a worker thread, so a test
 * starts it, waits until the running flag clears and only then looks at the results. Each call of
 * serve makes a new service with its own port and request list and points the heartbeat at it. The
 * starter function, the due time and the game clock are globals that the tests set to bring about
 * a given moment or failure.
 */
#include "client/game/client_state.h"
#include "client/game/heartbeat.h"
#include "shared/clock.h"
#include "tests/support/fake_lookup.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <system_error>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Polls every 5 ms and gives up after the timeout with false, so a stuck worker fails the test
// instead of hanging it.
bool wait_until_idle(int timeout_ms)
{
    auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (is_heartbeat_running()) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The length counts the bytes of the body, which tells the client where the reply ends.
std::string make_reply(int status, const std::string& body)
{
    return "HTTP/1.0 " + std::to_string(status) + " Test\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body;
}

class HeartbeatTest : public ::testing::Test {
protected:
    std::unique_ptr<FakeLookup> service;

    void SetUp() override { init_heartbeat(); }
    void TearDown() override
    {
        service.reset();
        // The worker must have finished before end_heartbeat runs, also when a test left early on
        // a failed assertion.
        EXPECT_TRUE(wait_until_idle(30000));
        end_heartbeat();
    }

    // A service on loopback that answers every request with reply, then
    // keeps the connection silent for silent_ms; the heartbeat asks it.
    void serve(const std::string& reply, int silent_ms = 0)
    {
        service = std::make_unique<FakeLookup>();
        // An empty reply adds nothing to the list, which gives a service that accepts the request
        // and stays silent.
        if (!reply.empty())
            service->reply.push_back({0, reply});
        service->silent_ms = silent_ms;
        ASSERT_EQ(start_fake_lookup(service.get()), 0);
        // The URL contains the port, so it is built after the service has started.
        set_heartbeat_url(get_url().c_str());
    }

    std::string get_url() const { return "http://127.0.0.1:" + std::to_string(service->port) + "/heartbeat"; }
    size_t count_requests() { return get_lookup_requests(service.get()).size(); }

    // What one heartbeat wrote on standard error.
    std::string run_one()
    {
        // The capture has to span the worker's whole life, because the errors are written from the
        // worker while the request runs.
        testing::internal::CaptureStderr();
        EXPECT_TRUE(start_heartbeat());
        EXPECT_TRUE(wait_until_idle(30000));
        return testing::internal::GetCapturedStderr();
    }
};

TEST_F(HeartbeatTest, RepliesAndWhatTheyReport)
{
    // The status must be a string inside an object: a number, an array and an empty object all end
    // in the same message. A 404 fails even with a good body. For text that is not JSON, the
    // expected words are just the start of the message.
    struct Case {
        int status;
        std::string body;
        std::string said; // "+URL" stands for the request's URL and a newline
    } cases[] = {
        {200, "{\"status\":\"ok\"}", ""},
        {200, "{\"status\":1}", "error: no 'status' in heartbeat return\n"},
        {200, "[\"status\"]", "error: no 'status' in heartbeat return\n"},
        {200, "{}", "error: no 'status' in heartbeat return\n"},
        {404, "{\"status\":\"ok\"}", "error: server responded with code 404\nerror: no response from the url request: +URL"},
        {200, "not json", "error: on line 1: "},
    };
    for (const Case& c : cases) {
        serve(make_reply(c.status, c.body));
        std::string expected = c.said;
        size_t url = expected.find("+URL");
        // The port differs with each service, so the URL is filled in here; 4 is the length of the
        // mark.
        if (url != std::string::npos)
            expected.replace(url, 4, get_url() + "\n");
        // A good reply must write nothing at all, while an error is compared up to the length of
        // the expected text.
        std::string said = run_one();
        if (expected.empty())
            EXPECT_EQ(said, "") << c.body;
        else
            EXPECT_EQ(said.substr(0, expected.size()), expected) << c.body;
        std::vector<std::string> requests = get_lookup_requests(service.get());
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].rfind("GET /heartbeat ", 0), 0u) << requests[0];
    }
}

TEST_F(HeartbeatTest, TheReplyMayNearlyFillTheBuffer)
{
    // The JSON around the text takes 13 bytes, 11 before it and 2 after, so the body has exactly
    // 1048574 bytes, the longest that is accepted.
    std::string fits = "{\"status\":\"" + std::string(1048574 - 13, 'x') + "\"}";
    ASSERT_EQ(fits.size(), 1048574u);
    serve(make_reply(200, fits));
    EXPECT_EQ(run_one(), "");
    // A trailing space keeps the JSON valid, so the one extra byte is the sole reason for the
    // failure.
    serve(make_reply(200, fits + " "));
    std::string said = run_one();
    EXPECT_EQ(said.rfind("error: too small buffer\nerror: unable to request data from ", 0), 0u) << said;
    EXPECT_NE(said.find("error: no response from the url request"), std::string::npos);
}

TEST_F(HeartbeatTest, OnceAMinuteFromTheFirstChance)
{
    serve(make_reply(200, "{\"status\":\"ok\"}"));
    client_state.next_heartbeat = 0;
    game_time = 0.5;
    schedule_heartbeat();
    EXPECT_EQ(client_state.next_heartbeat, 60);
    ASSERT_TRUE(wait_until_idle(30000));
    EXPECT_EQ(count_requests(), 1u);
    // At 60.0 the heartbeat is not yet due: the time must pass the due time, as 60.01 does below.
    for (double t : {1.0, 30.0, 60.0}) {
        game_time = t;
        schedule_heartbeat();
    }
    ASSERT_TRUE(wait_until_idle(30000));
    EXPECT_EQ(count_requests(), 1u);
    game_time = 60.01;
    schedule_heartbeat();
    EXPECT_EQ(client_state.next_heartbeat, 120);
    ASSERT_TRUE(wait_until_idle(30000));
    EXPECT_EQ(count_requests(), 2u);
}

TEST_F(HeartbeatTest, AHungServiceHoldsOneRequestAndTimesOut)
{
    serve("", 60000);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(start_heartbeat());
    auto started = Clock::now();
    // Frames go on: scheduling never waits, and starts nothing while one runs.
    for (int minute = 1; minute <= 5; minute++) {
        // Steps of 61 seconds take the game clock past another minute in each round.
        game_time = minute * 61.0;
        schedule_heartbeat();
        EXPECT_FALSE(start_heartbeat());
    }
    ASSERT_TRUE(wait_until_idle(30000));
    double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    std::string said = testing::internal::GetCapturedStderr();
    // The clock was read after the start, so a second of slack is allowed.
    EXPECT_GE(seconds, HEARTBEAT_TIMEOUT_SECONDS - 1.0);
    EXPECT_NE(said.find("error: unable to request data from"), std::string::npos) << said;
    EXPECT_EQ(count_requests(), 1u);
}

// A system that will not start the worker: the running flag clears, and the
// next due time tries again and succeeds.
TEST_F(HeartbeatTest, AWorkerThatCannotStartIsTriedAgainWhenNextDue)
{
    // Puts the real starter back even if an assertion leaves the test early; the lambda would
    // otherwise stay in the global and break later tests.
    struct StarterGuard {
        ~StarterGuard() { heartbeat_starter = start_system_thread; }
    } guard;
    serve(make_reply(200, "{\"status\":\"ok\"}"));
    // Throws what std::thread itself throws when the system has no thread to give.
    heartbeat_starter = [](std::function<void()>) -> std::thread {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    };
    client_state.next_heartbeat = 0;
    game_time = 0.5;
    testing::internal::CaptureStderr();
    schedule_heartbeat();
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("error: unable to start the heartbeat"), std::string::npos) << said;
    EXPECT_EQ(is_heartbeat_running(), 0);
    // The failed try still moves the due time on by a minute, so nothing is tried at 30.0 and the
    // next try comes at 60.5.
    EXPECT_EQ(client_state.next_heartbeat, 60);

    heartbeat_starter = start_system_thread;
    game_time = 30.0;
    schedule_heartbeat();
    EXPECT_EQ(is_heartbeat_running(), 0);
    game_time = 60.5;
    schedule_heartbeat();
    ASSERT_TRUE(wait_until_idle(30000));
    EXPECT_EQ(count_requests(), 1u);
}

} // namespace
