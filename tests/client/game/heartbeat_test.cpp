#include "client/game/client_state.h"
#include "client/game/heartbeat.h"
#include "shared/clock.h"
#include "tests/support/fake_http_service.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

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

class HeartbeatTest : public ::testing::Test {
protected:
    FakeHttpService service;

    void SetUp() override
    {
        init_heartbeat();
        ASSERT_EQ(start_fake_http_service(&service), 0);
        set_heartbeat_url(get_fake_http_url(&service).c_str());
    }
    void TearDown() override
    {
        set_fake_http_hang(&service, false);
        EXPECT_TRUE(wait_until_idle(30000));
        stop_fake_http_service(&service);
        end_heartbeat();
    }

    // What one heartbeat wrote on standard error.
    std::string run_one()
    {
        testing::internal::CaptureStderr();
        EXPECT_TRUE(start_heartbeat());
        EXPECT_TRUE(wait_until_idle(30000));
        return testing::internal::GetCapturedStderr();
    }
};

TEST_F(HeartbeatTest, RepliesAndWhatTheyReport)
{
    std::string url = get_fake_http_url(&service);
    struct Case {
        int status;
        std::string body;
        std::string said;
    } cases[] = {
        {200, "{\"status\":\"ok\"}", ""},
        {200, "{\"status\":1}", "error: no 'status' in heartbeat return\n"},
        {200, "[\"status\"]", "error: no 'status' in heartbeat return\n"},
        {200, "{}", "error: no 'status' in heartbeat return\n"},
        {404, "{\"status\":\"ok\"}", "error: server responded with code 404\nerror: no response from the url request: " + url + "\n"},
        {200, "not json", "error: on line 1: "},
    };
    for (const Case& c : cases) {
        set_fake_http_reply(&service, c.status, c.body);
        std::string said = run_one();
        if (c.said.empty())
            EXPECT_EQ(said, "") << c.body;
        else
            EXPECT_EQ(said.substr(0, c.said.size()), c.said) << c.body;
    }
    EXPECT_EQ(service.last_path, "/heartbeat");
}

TEST_F(HeartbeatTest, TheReplyMayNearlyFillTheBuffer)
{
    std::string fits = "{\"status\":\"" + std::string(1048574 - 13, 'x') + "\"}";
    ASSERT_EQ(fits.size(), 1048574u);
    set_fake_http_reply(&service, 200, fits);
    EXPECT_EQ(run_one(), "");
    set_fake_http_reply(&service, 200, fits + " ");
    std::string said = run_one();
    EXPECT_EQ(said.rfind("error: too small buffer\nerror: unable to request data from ", 0), 0u) << said;
    EXPECT_NE(said.find("error: no response from the url request"), std::string::npos);
}

TEST_F(HeartbeatTest, OnceAMinuteFromTheFirstChance)
{
    client_state.next_heartbeat = 0;
    game_time = 0.5;
    schedule_heartbeat();
    EXPECT_EQ(client_state.next_heartbeat, 60);
    ASSERT_TRUE(wait_until_idle(30000));
    EXPECT_EQ(get_fake_http_requests(&service), 1);
    for (double t : {1.0, 30.0, 60.0}) {
        game_time = t;
        schedule_heartbeat();
    }
    ASSERT_TRUE(wait_until_idle(30000));
    EXPECT_EQ(get_fake_http_requests(&service), 1);
    game_time = 60.01;
    schedule_heartbeat();
    EXPECT_EQ(client_state.next_heartbeat, 120);
    ASSERT_TRUE(wait_until_idle(30000));
    EXPECT_EQ(get_fake_http_requests(&service), 2);
}

TEST_F(HeartbeatTest, AHungServiceHoldsOneRequestAndTimesOut)
{
    set_fake_http_hang(&service, true);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(start_heartbeat());
    auto started = Clock::now();
    // Frames go on: scheduling never waits, and starts nothing while one runs.
    for (int minute = 1; minute <= 5; minute++) {
        game_time = minute * 61.0;
        schedule_heartbeat();
        EXPECT_FALSE(start_heartbeat());
    }
    ASSERT_TRUE(wait_until_idle(30000));
    double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_GE(seconds, HEARTBEAT_TIMEOUT_SECONDS - 1.0);
    EXPECT_NE(said.find("error: unable to request data from"), std::string::npos) << said;
    EXPECT_EQ(service.most_open, 1);
}

} // namespace
