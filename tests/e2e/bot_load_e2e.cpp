// 32 bots join the real server at once and play for a while.
#include "tests/e2e/game_server_fixture.h"

#include "tests/support/bot_load.h"

using BotLoadE2e = GameServerTest;

// Nobody is dropped, nobody takes fall damage from the joins, and every
// bot's map, replayed with the edits it was sent, is the map a newcomer
// downloads afterwards.
TEST_F(BotLoadE2e, ThirtyTwoJoinAtOnceAndEveryMapStaysInStep)
{
    start_on_landscape();
    BotLoadOptions options;
    options.port = E2E_GAME_PORT;
    options.play_ms = 6000;
    options.join_timeout_ms = 120000;
    std::vector<BotClient> crowd;
    BotLoadReport report;
    EXPECT_EQ(run_bot_load(options, &crowd, &report), 0);
    EXPECT_EQ(report.joined, 32);
    EXPECT_EQ(report.dropped, 0);
    EXPECT_EQ(report.fall_hits, 0);
    EXPECT_GT(report.actions, 32 * 3);

    // The last bot leaves in order, so a newcomer finds a slot.
    bot_close(&crowd.back());
    ASSERT_EQ(load(60), 0);
    std::vector<uint8_t> columns;
    ASSERT_EQ(get_bot_map(bot(60), &columns), 0);
    MapVoxels fresh;
    ASSERT_TRUE(describe_map_stream(columns, &fresh));
    for (size_t i = 0; i < crowd.size(); i++) {
        MapVoxels replayed;
        ASSERT_EQ(replay_bot_map(&crowd[i], &replayed), 0) << "bot " << i;
        std::string first;
        EXPECT_EQ(count_map_differences(replayed, fresh, &first), 0) << "bot " << i << ": " << first;
    }
    for (BotClient& b : crowd)
        bot_close(&b);
}
