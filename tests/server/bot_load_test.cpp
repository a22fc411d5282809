#include "server/landscape.h"
#include "shared/map_setup.h"
#include "engine/map/map_stream.h"
#include "tests/server/server_harness.h"
#include "tests/support/bot_load.h"
#include "tests/support/bot_map.h"

#include <chrono>
#include <thread>

namespace {

using BotLoadTest = ServerHarnessTest;

} // namespace

// 32 bots join at once and play for a while: nobody is dropped, nobody
// takes fall damage, and every bot's map, replayed with the edits it was
// sent, is the map a newcomer downloads afterwards.
TEST_F(BotLoadTest, ThirtyTwoBotsJoinAtOnceAndKeepTheirMapsInStep)
{
    ASSERT_EQ(generate_landscape(777), 0);
    ASSERT_EQ(setup_received_map(), 0);
    std::vector<uint8_t> landscape(get_map_stream_size());
    copy_map_stream(landscape.data(), landscape.size());
    start(MODE_CTF, landscape);

    BotLoadOptions options;
    options.port = harness.port;
    options.play_ms = 8000;
    options.between = [this] {
        run_harness_tick(&harness);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    std::vector<BotClient> crowd;
    BotLoadReport report;
    EXPECT_EQ(run_bot_load(options, &crowd, &report), 0);
    EXPECT_EQ(report.joined, 32);
    EXPECT_EQ(report.dropped, 0);
    EXPECT_EQ(report.fall_hits, 0);
    EXPECT_GT(report.actions, 32 * 4);

    BotClient fresh;
    harness.bots.clear();
    for (BotClient& bot : crowd)
        harness.bots.push_back(&bot);
    // A place for the newcomer: the last bot leaves in order.
    ASSERT_EQ(disconnect_harness_bot(&harness, &crowd.back()), 0);
    ASSERT_EQ(connect_harness_bot(&harness, &fresh, 60), 0);
    std::vector<uint8_t> columns;
    ASSERT_EQ(get_bot_map(&fresh, &columns), 0);
    MapVoxels expected;
    ASSERT_TRUE(describe_map_stream(columns, &expected));
    for (size_t i = 0; i < crowd.size(); i++) {
        MapVoxels replayed;
        ASSERT_EQ(replay_bot_map(&crowd[i], &replayed), 0) << "bot " << i;
        std::string first;
        EXPECT_EQ(count_map_differences(replayed, expected, &first), 0) << "bot " << i << ": " << first;
    }
    bot_abandon(&fresh);
    for (BotClient& bot : crowd)
        bot_abandon(&bot);
}
