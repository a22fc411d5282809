/*
 * Drives the server's pass function, its spam counters and its timed map change under a hand-set
 * nanosecond clock, so that the tests need not wait for real time. The fixture installs the fake
 * clock before resetting the clock, then puts last_tick_time and the configuration back to their
 * starting values, because these globals outlive a test. A test then sets the time or the input,
 * makes the call and reads the globals back.
 */
#include "server/tick_loop.h"

#include "engine/map/map_stream.h"
#include "engine/map/voxel_storage.h"
#include "server/player_slots.h"
#include "shared/player.h"
#include "server/server_config.h"
#include "server/server_state.h"
#include "shared/clock.h"
#include "tests/support/console_pipe.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_maps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

int64_t fake_now_ns = 0;
int64_t read_fake_clock()
{
    return fake_now_ns;
}

struct TickTest : testing::Test {
    TempFolder folder;
    ConsolePipe input;

    void SetUp() override
    {
        fake_now_ns = 0;
        set_clock_source(read_fake_clock);
        reset_clock();
        last_tick_time = 0.0;
        server_config = ServerConfig{};
    }
    void TearDown() override
    {
        // Drops the fake source so that later tests in the same program do not keep reading it.
        set_clock_source(nullptr);
    }
    std::vector<uint8_t> current_map()
    {
        std::vector<uint8_t> map(get_map_stream_size());
        copy_map_stream(map.data(), map.size());
        return map;
    }
};

TEST_F(TickTest, TicksComeAtMost60TimesASecondWithACappedStep)
{
    fake_now_ns = 10000000; // 10 ms: too early for a tick
    EXPECT_EQ(run_server_pass(), 0);
    EXPECT_EQ(last_tick_time, 0.0);

    // A tick is due after 1/60 s, about 16.7 ms, so 10 ms was too short and 20 ms is enough.
    fake_now_ns = 20000000;
    EXPECT_EQ(run_server_pass(), 0);
    EXPECT_DOUBLE_EQ(last_tick_time, 0.02);
    EXPECT_DOUBLE_EQ(frame_time, 0.02);

    // A stall of five seconds is simulated as one step of 0.1 s.
    fake_now_ns = 5020000000;
    EXPECT_EQ(run_server_pass(), 0);
    // The tick time jumps the whole way to 5.02, so the 4.9 s that were not simulated are not
    // caught up later.
    EXPECT_DOUBLE_EQ(last_tick_time, 5.02);
    EXPECT_DOUBLE_EQ(frame_time, MAX_SIMULATED_STEP);
}

TEST_F(TickTest, KeysAreTakenBeforeTheNextTickAndQuitEndsTheLoop)
{
    input.write_bytes("quit\n");
    fake_now_ns = 1000000000;
    int passes = 0;
    // Each pass takes one byte and skips the tick that is long due at 1 s, which is why
    // last_tick_time stays 0. The limit of 10 ends the loop if quit is not recognised.
    while (run_server_pass() == 0 && passes < 10)
        passes++;
    EXPECT_EQ(passes, 4); // q, u, i, t; Enter ends it
    EXPECT_EQ(last_tick_time, 0.0);
}

TEST_F(TickTest, FloodCountersDecayByThree)
{
    // Only counts above zero are lowered, and they may go below it: 1 becomes -2, while 0 and -1
    // stay.
    const int32_t before[] = {5, 3, 2, 1, 0, -1};
    const int32_t after[] = {2, 0, -1, -2, 0, -1};
    for (int i = 0; i < 6; i++)
        players[i].spam_count = before[i];
    lower_spam_counts();
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(players[i].spam_count, after[i]) << before[i];
}

TEST_F(TickTest, DueMapChangeLoadsOnlyAGoodFile)
{
    std::vector<uint8_t> old_map = make_slab_map(20, 20, 0x112233);
    load_test_map(old_map);
    std::vector<uint8_t> running = current_map();
    snprintf(server_config.map_name, sizeof server_config.map_name, "next");
    server_config.map_change_time = 500;

    testing::internal::CaptureStdout();
    perform_due_map_change(499); // not due yet
    perform_due_map_change(500); // no file
    write_text_file("vxl/next.vxl", "broken");
    perform_due_map_change(501); // a broken file
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n\n\n\n");
    // A failed load keeps the due time, so the next call tries again; that is how the call at 502
    // finds the good file.
    EXPECT_EQ(server_config.map_change_time, 500);
    EXPECT_EQ(current_map(), running);

    std::vector<uint8_t> next = make_slab_map(10, 12, 0x336699);
    write_text_file("vxl/next.vxl", std::string(next.begin(), next.end()));
    players[4].team = 1;
    testing::internal::CaptureStdout();
    perform_due_map_change(502);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n\n");
    EXPECT_EQ(server_config.map_change_time, 0);
    EXPECT_EQ(players[4].team, -1);
    EXPECT_NE(current_map(), running);
    EXPECT_EQ(get_column_bytes(MAP_SIZE + 1)[1], 10); // an inner column's top
}

} // namespace
