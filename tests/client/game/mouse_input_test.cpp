/*
 * Feeds synthetic SDL events through the client's window procedure and checks the mouse state that
 * comes out. Events are pushed first, then dispatched, then gathered by a read. Movement and wheel
 * count for one read, while buttons stay down until released or until the window loses focus.
 */
#include "client/game/client_main.h"
#include "client/game/client_state.h"
#include "client/game/input_devices.h"
#include "tests/engine/platform/platform_fixture.h"

namespace {

// The platform's headless window, with the client's window procedure.
class MouseInputTest : public PlatformTest {
protected:
    // The closing read uses up whatever movement was pending, so a test starts from zero.
    void SetUp() override
    {
        PlatformTest::SetUp();
        set_window_proc(window_proc);
        app_active = 1;
        set_input_active(1);
        read_mouse();
    }

    static void push_motion(int dx, int dy)
    {
        SDL_Event e = {};
        e.type = SDL_MOUSEMOTION;
        e.motion.xrel = dx;
        e.motion.yrel = dy;
        SDL_PushEvent(&e);
    }

    static void push_button(Uint8 button, bool down)
    {
        SDL_Event e = {};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = button;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        SDL_PushEvent(&e);
    }

    static void push_wheel(int notches)
    {
        SDL_Event e = {};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.y = notches;
        e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        SDL_PushEvent(&e);
    }

    // Returns a reference to the global state, so a later call changes what an earlier result
    // shows.
    static const MouseState& read()
    {
        dispatch_messages();
        read_mouse();
        return client_state.mouse;
    }
};

TEST_F(MouseInputTest, MovementWheelAndButtonsOfOneRead)
{
    push_motion(5, -3);
    push_motion(2, 10);
    push_wheel(-2);
    push_button(SDL_BUTTON_RIGHT, true);
    push_button(SDL_BUTTON_MIDDLE, true);
    push_button(SDL_BUTTON_MIDDLE, false);
    push_button(SDL_BUTTON_X1, true);
    const MouseState& m = read();
    EXPECT_EQ(m.dx, 7);
    EXPECT_EQ(m.dy, 7);
    // One notch counts 120, so two notches back give -240.
    EXPECT_EQ(m.wheel, -240);
    EXPECT_EQ(m.buttons, 0x2u | 0x8u); // right is bit 1, the fourth button bit 3
    EXPECT_EQ(read().dx, 0);
    EXPECT_EQ(read().buttons, 0xAu) << "held buttons are kept between reads";
    push_button(SDL_BUTTON_MIDDLE, true);
    EXPECT_EQ(read().buttons, 0xEu) << "middle is bit 2";
}

// Losing focus clears the buttons and regaining it does not restore them; it takes a new press
// event to set the bit again.
TEST_F(MouseInputTest, AnApplicationSwitchForgetsHeldButtonsOnce)
{
    push_button(SDL_BUTTON_LEFT, true);
    ASSERT_EQ(read().buttons, 1u);
    push_window_event(SDL_WINDOWEVENT_FOCUS_LOST);
    EXPECT_EQ(read().buttons, 0u);
    EXPECT_EQ(app_active, 0);
    push_window_event(SDL_WINDOWEVENT_FOCUS_GAINED);
    EXPECT_EQ(read().buttons, 0u) << "the button is still held, but forgotten";
    EXPECT_EQ(app_active, 1);
    EXPECT_EQ(read().buttons, 0u);
    push_button(SDL_BUTTON_LEFT, true);
    EXPECT_EQ(read().buttons, 1u);
}

TEST_F(MouseInputTest, AClickIntoTheInactiveWindowTakesTheInputBack)
{
    push_window_event(SDL_WINDOWEVENT_FOCUS_LOST);
    read();
    ASSERT_EQ(app_active, 0);
    push_motion(4, 4);
    EXPECT_EQ(read().dx, 0);
    push_button(SDL_BUTTON_LEFT, true);
    // Dispatching alone must reactivate the window, without a mouse read.
    dispatch_messages();
    EXPECT_EQ(app_active, 1);
}

} // namespace
