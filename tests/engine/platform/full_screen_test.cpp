// The window on a real display (Xvfb) whose desktop differs from the frame:
// full screen fills the screen with the scaled frame, windowed shows it as it
// is. The screenshots land in the test's temporary folder.
#include <gtest/gtest.h>

#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/lsan_interface.h>
#define KMR_LSAN 1
#endif
#endif

#include "engine/platform/frame_buffer.h"
#include "engine/platform/window.h"
#include "tests/support/x_session.h"

namespace {

constexpr int SCREEN_W = 1024, SCREEN_H = 768;

// A frame of 8 x 6 blocks in colours of their own, so a scaled copy can be
// checked at every block's centre.
uint32_t block_colour(int bx, int by)
{
    return uint32_t(40 + bx * 28) << 16 | uint32_t(40 + by * 36) << 8 | uint32_t(200 - bx * 10 - by * 10);
}

// The whole screen, saved as a PNG in the temporary folder for a person to see.
std::vector<uint32_t> grab(XSession* display, const std::string& png_name)
{
    std::vector<uint32_t> pixels;
    save_x_screenshot(display, (std::filesystem::temp_directory_path() / png_name).string(), &pixels);
    return pixels;
}

class FullScreenTest : public ::testing::Test {
protected:
    XSession display;
    std::vector<SDL_MouseMotionEvent> motions;
    bool leaks_ignored = false;

    void SetUp() override
    {
        if (system("command -v Xvfb >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "no Xvfb";
        ASSERT_EQ(start_x_session(&display, SCREEN_W, SCREEN_H), 0) << "Xvfb did not start";
        setenv("DISPLAY", get_x_display_name(&display).c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
#ifdef KMR_LSAN
        // The system's display and message-bus libraries keep blocks of
        // their own for the life of the process.
        __lsan_disable();
        leaks_ignored = true;
#endif
    }

    void TearDown() override
    {
        release_directdraw();
        destroy_main_window();
#ifdef KMR_LSAN
        if (leaks_ignored)
            __lsan_enable();
#endif
    }

    // Opens the window, draws the block frame and shows it until the screen
    // holds it.
    void show_blocks(int width, int height, int windowed)
    {
        ASSERT_EQ(create_main_window(width, height, windowed), 1) << SDL_GetError();
        ASSERT_EQ(initdirectdraw(width, height, windowed), 1);
        uint32_t* pixels = nullptr;
        int pitch = 0;
        ASSERT_EQ(lock_frame_buffer(&pixels, &pitch), 1);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels[y * (pitch / 4) + x] = block_colour(x * 8 / width, y * 6 / height);
        unlock_frame_buffer();
        SDL_AddEventWatch(
            [](void* self, SDL_Event* e) {
                if (e->type == SDL_MOUSEMOTION)
                    static_cast<FullScreenTest*>(self)->motions.push_back(e->motion);
                return 0;
            },
            this);
        // Until the screen shows both far corners' blocks (a busy machine
        // can take its time), and a few frames more.
        for (int i = 0, settled = 0; i < 400 && settled < 10; ++i) {
            dispatch_messages();
            present_frame();
            SDL_Delay(25);
            if (settled > 0 || (screen_holds(block_colour(0, 0)) && screen_holds(block_colour(7, 5))))
                settled++;
        }
    }

    bool screen_holds(uint32_t colour)
    {
        std::vector<uint32_t> screen = capture_x_screen(&display);
        for (size_t at = 0; at < screen.size(); at += 8)
            if (screen[at] == colour)
                return true;
        return false;
    }

    // Every block's centre where the frame, scale times its size, stands
    // with its top left corner at (left, top) on the screen.
    static void expect_blocks(const std::vector<uint32_t>& screen, int width, int height, double scale, int left,
                              int top, const char* what)
    {
        for (int by = 0; by < 6; ++by)
            for (int bx = 0; bx < 8; ++bx) {
                int sx = left + int(((bx + 0.5) * width / 8) * scale), sy = top + int(((by + 0.5) * height / 6) * scale);
                EXPECT_EQ(screen[size_t(sy) * SCREEN_W + sx], block_colour(bx, by)) << what << " block " << bx << "," << by;
            }
        // The frame's own corners reach the corners of the scaled area.
        int right = left + int(width * scale) - 1, bottom = top + int(height * scale) - 1;
        EXPECT_EQ(screen[size_t(top) * SCREEN_W + left], block_colour(0, 0)) << what;
        EXPECT_EQ(screen[size_t(bottom) * SCREEN_W + right], block_colour(7, 5)) << what;
    }

    // Moves the pointer to a screen position; the frame position SDL gives.
    SDL_Point point_at(int sx, int sy)
    {
        motions.clear();
        warp_pointer_to(&display, sx, sy);
        for (int i = 0; i < 20 && motions.empty(); ++i) {
            SDL_Delay(20);
            dispatch_messages();
        }
        return motions.empty() ? SDL_Point{-1, -1} : SDL_Point{motions.back().x, motions.back().y};
    }
};

TEST_F(FullScreenTest, TheFrameFillsTheScreenScaledAndTheMouseMapsToIt)
{
    show_blocks(800, 600, 0);
    expect_blocks(grab(&display, "kmr-full-screen-800x600.png"), 800, 600, 1.28, 0, 0, "800 x 600 on 1024 x 768");
    SDL_Point p = point_at(640, 384);
    EXPECT_NEAR(p.x, 500, 1);
    EXPECT_NEAR(p.y, 300, 1);
}

TEST_F(FullScreenTest, AnotherShapeKeepsItsAspectBetweenBlackBars)
{
    show_blocks(800, 480, 0); // 1024 x 614 on the screen, 77 rows of bar above and below
    std::vector<uint32_t> screen = grab(&display, "kmr-full-screen-800x480.png");
    expect_blocks(screen, 800, 480, 1.28, 0, 77, "800 x 480 on 1024 x 768");
    for (int y : {0, 40, 75, 692, 767})
        for (int x : {0, 512, 1023})
            EXPECT_EQ(screen[size_t(y) * SCREEN_W + x], 0u) << "bar at " << x << "," << y;
    SDL_Point p = point_at(256, 77 + 154);
    EXPECT_NEAR(p.x, 200, 1);
    EXPECT_NEAR(p.y, 120, 1);
}

TEST_F(FullScreenTest, AWindowShowsTheFrameAsItIsInTheMiddle)
{
    show_blocks(800, 480, 1);
    expect_blocks(grab(&display, "kmr-windowed-800x480.png"), 800, 480, 1.0, 112, 144, "a window of 800 x 480");
}

} // namespace
