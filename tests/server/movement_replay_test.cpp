#include "tests/support/movement_replay.h"

#include <gtest/gtest.h>

// The server's build of the movement step must replay the recorded input
// to the same bytes as the client's.
TEST(MovementReplay, ServerBuildMatchesTheRecording)
{
    int steps = 0;
    EXPECT_EQ(run_movement_replay(&steps), MOVEMENT_REPLAY_HASH) << std::hex << run_movement_replay();
    EXPECT_GT(steps, 2000);
}
