/*
 * Checks the random generator's sequence for seed 1 and its range, and the game clock against a
 * fake nanosecond source.
 */
#include "shared/clock.h"
#include "shared/random.h"

#include <gtest/gtest.h>

TEST(Random, MatchesTheClassicSequenceAndRange)
{
    seed_random(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169};
    for (int e : expected)
        EXPECT_EQ(next_random(), e);
    for (int i = 0; i < 100000; i++) {
        int r = next_random();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, RANDOM_MAX);
    }
}

static int64_t fake_now = 0;
static int64_t read_fake_clock() { return fake_now; }

TEST(Clock, ResetStartsAtZeroAndReadsElapsedSeconds)
{
    set_clock_source(read_fake_clock);
    // A non-zero start shows that reset_clock measures from the current reading.
    fake_now = 5'000'000'000;
    frame_time = 1.0;
    reset_clock();
    EXPECT_EQ(game_time, 0.0);
    EXPECT_EQ(frame_time, 0.0);
    // A day and a millisecond later the clock still resolves the millisecond.
    fake_now += 86'400'001'000'000;
    read_clock();
    // A float near 86400 has steps of about 0.008, so this needs a double.
    EXPECT_NEAR(game_time, 86400.001, 1e-7);
    // Puts the real source back for later tests.
    set_clock_source(nullptr);
    reset_clock();
    EXPECT_LT(game_time, 0.01);
}
