/*
 * Checks the scoreboard's order and the movement of capture progress over a frame. The first works
 * on the global player slots, the second on a local object array and the global frame_time.
 */
#include "shared/clock.h"
#include "shared/scoreboard.h"

#include <gtest/gtest.h>

TEST(Scoreboard, HighestFirstAndTiesInSlotOrder)
{
    for (Player& p : players)
        p.score = 0;
    players[3].score = 5;
    players[1].score = 7;
    players[0].score = 5;
    players[31].score = -2;
    int32_t order[MAX_PLAYERS];
    sort_scoreboard(order);
    // Slot 1 leads with 7, slots 0 and 3 tie at 5, the zeros follow in slot order and -2 comes
    // last.
    const int32_t head[] = {1, 0, 3, 2, 4, 5, 6};
    for (int i = 0; i < 7; i++)
        EXPECT_EQ(order[i], head[i]) << i;
    EXPECT_EQ(order[30], 30);
    EXPECT_EQ(order[31], 31);
}

TEST(CaptureProgress, MovesByRateAndClamps)
{
    struct Case {
        float progress;
        int32_t rate;
        double dt;
        float result;
    } cases[] = {
        {0.99f, 2, 0.2, 1.0f}, {0.01f, -1, 1.0, 0.0f}, {0.5f, 1, 1.0, 0.55f},
        {0.5f, -3, 0.5, 0.425f}, {1.5f, 0, 1.0, 1.5f}, {-0.5f, 0, 1.0, -0.5f},
    };
    for (const Case& c : cases) {
        ModeObject objects[MODE_OBJECT_SLOTS] = {};
        objects[1].progress = c.progress;
        objects[1].capture_rate = c.rate;
        objects[2].progress = 0.5f;
        objects[2].capture_rate = 1;
        frame_time = c.dt;
        update_capture_progress(objects, 2);
        EXPECT_FLOAT_EQ(objects[1].progress, c.result) << c.progress << " " << c.rate;
        EXPECT_EQ(objects[2].progress, 0.5f);  // beyond the count
    }
}
