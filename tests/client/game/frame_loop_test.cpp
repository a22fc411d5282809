/*
 * Drives the client's frame loop from a hand-set clock, so frame timing can be checked without
 * real waiting. pass_at moves the clock and runs one pass; a counting handler on the name entry
 * screen notes that a frame ran and the frame_time it saw. Other tests call the screen functions
 * directly and watch screen_state or frame_time.
 */
#include "client/game/client_state.h"
#include "client/game/frame_loop.h"
#include "client/game/input_devices.h"
#include "shared/clock.h"

#include <gtest/gtest.h>

namespace {

int64_t fake_now_ns = 0;
int64_t read_fake_clock()
{
    return fake_now_ns;
}

int handler_runs = 0;
double frame_time_seen = 0;
void count_frame()
{
    handler_runs++;
    frame_time_seen = frame_time;
}

class FrameLoopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        set_clock_source(read_fake_clock);
        fake_now_ns = 0;
        // The fake source and its zero must be in place before this reset, or the clock would
        // start from another time.
        reset_clock();
        install_screen_handlers();
        // Goes in after the install, which fills the handler table and selects name entry, the
        // screen these passes run.
        screen_handlers[SCREEN_NAME_ENTRY] = count_frame;
        last_frame_time = 0;
        handler_runs = 0;
    }
    void TearDown() override { set_clock_source(nullptr); }

    static void pass_at(double seconds)
    {
        fake_now_ns = (int64_t)(seconds * 1e9);
        run_client_frame();
    }
};

TEST_F(FrameLoopTest, APassCloserThanASixtiethOfASecondOnlySleeps)
{
    pass_at(0.017);
    ASSERT_EQ(handler_runs, 1);
    EXPECT_NEAR(frame_time_seen, 0.017, 1e-6);
    EXPECT_EQ(client_state.game_time_ms, 17);
    // 10 ms after the last frame is under 1/60 s, about 16.7 ms; the next pass comes 17.1 ms after
    // it and runs.
    pass_at(0.027);
    EXPECT_EQ(handler_runs, 1);
    pass_at(0.0341);
    EXPECT_EQ(handler_runs, 2);
    EXPECT_NEAR(frame_time_seen, 0.0171, 1e-6) << "measured from the last frame that ran";
}

TEST_F(FrameLoopTest, AtMostSixtyFramesASecond)
{
    // In 1 ms steps the first one past 16.7 ms is the 17th, so about 1000 / 17 = 58 frames run.
    for (int ms = 1; ms <= 1000; ms++)
        pass_at(ms / 1000.0);
    EXPECT_LE(handler_runs, 60);
    EXPECT_GE(handler_runs, 55);
}

TEST_F(FrameLoopTest, InstalledHandlersStartAtNameEntry)
{
    screen_state = SCREEN_GAME;
    install_screen_handlers();
    EXPECT_EQ(get_screen_state(), SCREEN_NAME_ENTRY);
    for (ScreenHandler handler : screen_handlers)
        EXPECT_NE(handler, nullptr);
    EXPECT_EQ(set_screen_state(SCREEN_IDLE), SCREEN_IDLE);
    EXPECT_EQ(screen_state, SCREEN_IDLE);
}

TEST_F(FrameLoopTest, TheMenusMoveOnWhenTheirFlagDrops)
{
    client_state.team_menu_open = 1;
    screen_state = SCREEN_TEAM_SELECT;
    run_team_select_screen();
    EXPECT_EQ(screen_state, SCREEN_TEAM_SELECT);
    client_state.team_menu_open = 0;
    run_team_select_screen();
    EXPECT_EQ(screen_state, SCREEN_WEAPON_SELECT);
    client_state.weapon_menu_open = 0;
    run_weapon_select_screen();
    EXPECT_EQ(screen_state, SCREEN_GAME);
}

TEST_F(FrameLoopTest, AStalledGameFrameIsSimulatedAsATenthOfASecond)
{
    frame_time = 0.75;
    run_game_screen();
    EXPECT_DOUBLE_EQ(frame_time, MAX_SIMULATED_FRAME_TIME);
    frame_time = 0.05;
    run_game_screen();
    EXPECT_DOUBLE_EQ(frame_time, 0.05);
}

TEST_F(FrameLoopTest, AnInactiveWindowStillDrawsButReadsNoMouse)
{
    app_active = 0;
    client_state.mouse = {3, 4, 120, 1};
    pass_at(0.02);
    EXPECT_EQ(handler_runs, 1);
    EXPECT_EQ(client_state.mouse.dx, 0);
    EXPECT_EQ(client_state.mouse.buttons, 0u);
    // A global that SetUp does not reset, so it is put back here for later tests.
    app_active = 1;
}

} // namespace
