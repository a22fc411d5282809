/*
 * Opens a window, locks its frame, draws into it and checks what is presented, then does the same
 * for failures and for message boxes without a display. The order is window, initdirectdraw, lock,
 * draw, unlock, present; on the way out the frame is released before the window is destroyed. The
 * window, the frame and the lock flag are global, so a test that opens them also tears them down.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "engine/platform/frame_buffer.h"
#include "engine/platform/message_box.h"
#include "engine/platform/window.h"

namespace {

TEST(FrameBuffer, LockedPixelsAreWhatThePresentedFrameShows)
{
    ASSERT_EQ(create_main_window(64, 48, 1), 1);
    ASSERT_EQ(initdirectdraw(64, 48, 1), 1);
    uint32_t* pixels = nullptr;
    int pitch = 0;
    ASSERT_EQ(lock_frame_buffer(&pixels, &pitch), 1);
    EXPECT_EQ(frame_locked, 1);
    ASSERT_NE(pixels, nullptr);
    // The pitch is in bytes, 4 for each pixel.
    EXPECT_EQ(pitch, 64 * 4);
    ASSERT_NE(frame_surface, nullptr);
    EXPECT_EQ(frame_surface->pixels, pixels);
    EXPECT_EQ(frame_surface->width, 64);
    EXPECT_EQ(frame_surface->height, 48);
    // Red carries the column and green the row, so a shifted or swapped pixel would show. The
    // largest values, 63 * 4 = 252 and 47 * 5 = 235, still fit in a byte.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            pixels[y * 64 + x] = uint32_t(x * 4) << 16 | uint32_t(y * 5) << 8 | 0x5A;
    unlock_frame_buffer();
    EXPECT_EQ(frame_locked, 0);
    pixels[0] = 0xFFFFFF; // the pixels stay usable after unlocking
    present_frame();

    std::vector<uint32_t> shown;
    int w = 0, h = 0;
    ASSERT_EQ(read_back_frame(&shown, &w, &h), 1);
    ASSERT_EQ(w, 64);
    ASSERT_EQ(h, 48);
    EXPECT_EQ(shown[0], 0xFFFFFFu);
    EXPECT_EQ(shown[47 * 64 + 63], (uint32_t(63 * 4) << 16 | uint32_t(47 * 5) << 8 | 0x5A));

    release_directdraw();
    EXPECT_EQ(frame_surface, nullptr);
    // Once released, a lock is refused, even though the pixel pointer from earlier still has a
    // value.
    EXPECT_EQ(lock_frame_buffer(&pixels, &pitch), 0);
    present_frame(); // nothing to show: no crash
    destroy_main_window();
}

TEST(FrameBuffer, AFrameAlreadyOnScreenIsNotPresentedAgain)
{
    ASSERT_EQ(create_main_window(64, 48, 1), 1);
    ASSERT_EQ(initdirectdraw(64, 48, 1), 1);
    uint32_t* pixels = nullptr;
    // The pitch pointer may be null when the caller does not need it.
    ASSERT_EQ(lock_frame_buffer(&pixels, nullptr), 1);
    unlock_frame_buffer();
    dispatch_messages(); // what the new window announced
    // Each step: what changes before the frame is presented, and whether
    // the display is sent a frame.
    struct Step {
        const char* what;
        int change_pixel, expose;
        bool presented;
    } steps[] = {
        {"first frame", 0, 0, true},
        {"the same again", 0, 0, false},
        {"one pixel changed", 1, 0, true},
        {"the same again", 0, 0, false},
        {"window uncovered", 0, 1, true},
        {"the same again", 0, 0, false},
    };
    // The steps depend on their order, since each is judged against the frame the previous ones
    // left on the screen. An exposed window needs its frame again even with unchanged pixels.
    for (const Step& step : steps) {
        if (step.change_pixel)
            pixels[47 * 64 + 63] ^= 0x010101;
        if (step.expose) {
            SDL_Event event = {};
            event.type = SDL_WINDOWEVENT;
            event.window.event = SDL_WINDOWEVENT_EXPOSED;
            ASSERT_EQ(SDL_PushEvent(&event), 1);
            dispatch_messages();
        }
        // The count is compared before and after, because it keeps running from step to step.
        int before = get_presented_frame_count();
        present_frame();
        EXPECT_EQ(get_presented_frame_count() - before, step.presented ? 1 : 0) << step.what;
    }
    release_directdraw();
    destroy_main_window();
}

TEST(FrameBuffer, FullScreenFrameKeepsItsOwnSize)
{
    ASSERT_EQ(create_main_window(320, 240, 0), 1);
    ASSERT_EQ(initdirectdraw(320, 240, 0), 1);
    ASSERT_NE(frame_surface, nullptr);
    EXPECT_EQ(frame_surface->width, 320);
    EXPECT_EQ(frame_surface->height, 240);
    present_frame();
    release_directdraw();
    destroy_main_window();
    EXPECT_EQ(main_window_exists(), 0);
}

TEST(FrameBuffer, WithoutAWindowThereIsNoFrameAndAMessage)
{
    testing::internal::CaptureStderr();
    // The failure is reported on stderr as well as through the return value, so the output is
    // captured.
    EXPECT_EQ(initdirectdraw(64, 48, 1), 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("ERROR: initdirectdraw failed: 0x"), std::string::npos) << err;
    EXPECT_EQ(lock_frame_buffer(nullptr, nullptr), 0);
}

TEST(MessageBox, HeadlessBoxWritesItsLineAndReturns)
{
    EXPECT_EQ(message_boxes_suppressed(), 1); // the tests run on the dummy video driver
    testing::internal::CaptureStderr();
    show_message_box("ERROR", "connection lost", 1);
    show_message_box(nullptr, nullptr, 0);
    show_message_box("Fehler", "Verbindung verloren: \xFC\x80", 0); // the game's texts: one byte a character
    std::string err = testing::internal::GetCapturedStderr();
    // Null texts are written as empty ones, leaving only the separator. The single bytes are
    // converted to UTF-8: 0xFC becomes C3 BC, and 0x80, the euro sign in code page 1252, becomes
    // E2 82 AC.
    EXPECT_EQ(err, "ERROR: connection lost\n: \nFehler: Verbindung verloren: \xC3\xBC\xE2\x82\xAC\n");
}

} // namespace
