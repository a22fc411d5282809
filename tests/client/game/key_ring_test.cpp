/*
 * Feeds window events to window_proc and reads the resulting keys back from the ring. A key press
 * makes an entry and the character event that follows fills in its character, so the order of
 * press and type matters. Modifier keys only change key_modifiers, whose bits go into later
 * entries.
 */
#include "client/game/client_main.h"
#include "client/game/key_ring.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

void send_key(int message, int scan, int extended)
{
    WindowEvent e = {};
    e.message = message;
    e.scan_code = scan;
    e.extended = extended;
    window_proc(e);
}

void press(int scan, int extended = 0)
{
    send_key(WINDOW_KEY_DOWN, scan, extended);
}

void release(int scan, int extended = 0)
{
    send_key(WINDOW_KEY_UP, scan, extended);
}

void type(int character)
{
    WindowEvent e = {};
    e.message = WINDOW_CHAR;
    e.character = character;
    window_proc(e);
}

// Empties the ring; fetch_key gives 0 when nothing is left, so no entry may itself be 0.
std::vector<uint32_t> drain()
{
    std::vector<uint32_t> keys;
    for (uint32_t k = fetch_key(); k != 0; k = fetch_key())
        keys.push_back(k);
    return keys;
}

class KeyRingTest : public ::testing::Test {
protected:
    void SetUp() override { clear_key_ring(); }
};

TEST_F(KeyRingTest, EntriesHoldCharacterScanCodeExtendedFlagAndModifiers)
{
    press(0x1E); // A
    type('a');
    press(0x48, 1); // Up: no character
    press(0x2A);    // left Shift
    press(0x1E);
    type('A');
    // The low byte is the character and the next one the scan code, so A gives 0x1E61. The
    // extended flag is 0x8000, which turns Up's 0x4800 into 0xC800.
    EXPECT_EQ(drain(), (std::vector<uint32_t>{0x1E00 | 'a', 0x4800 | 0x8000, MOD_LEFT_SHIFT | 0x1E00 | 'A'}));
}

TEST_F(KeyRingTest, AFullRingLosesTheNewKeyAndItsCharacter)
{
    // One key more than the ring holds. The last press finds no room, and its character must not
    // go into the entry before it.
    for (int i = 0; i < 256; i++) {
        press(2 + i % 10);
        type('0' + i % 10);
    }
    std::vector<uint32_t> keys = drain();
    ASSERT_EQ(keys.size(), 255u);
    for (int i = 0; i < 255; i++)
        EXPECT_EQ(keys[i], (uint32_t)((2 + i % 10) << 8 | ('0' + i % 10))) << i;
    EXPECT_EQ(fetch_key(), 0u);
}

TEST_F(KeyRingTest, ModifiersMakeNoEntryAndOneShiftReleaseClearsBoth)
{
    press(0x2A);
    press(0x36);
    press(0x1D);
    press(0x38, 1); // right Alt
    EXPECT_EQ(key_modifiers, MOD_LEFT_SHIFT | MOD_RIGHT_SHIFT | MOD_LEFT_CTRL | MOD_RIGHT_ALT);
    EXPECT_EQ(fetch_key(), 0u);
    // Releasing the right Shift also clears the left one, which was never released here.
    release(0x36);
    EXPECT_EQ(key_modifiers, MOD_LEFT_CTRL | MOD_RIGHT_ALT);
    release(0x38, 1);
    release(0x1D);
    EXPECT_EQ(key_modifiers, 0u);
}

TEST_F(KeyRingTest, CharactersWithoutTheirOwnPressAreDropped)
{
    type('x'); // empty ring
    EXPECT_EQ(fetch_key(), 0u);
    press(0x1E);
    type('a');
    type('b'); // a second character for one press
    press(0x2A);
    // The newest entry is still A's, but the Shift press in between means that this character does
    // not belong to it.
    type('c'); // after a modifier press
    EXPECT_EQ(drain(), (std::vector<uint32_t>{0x1E00 | 'a'}));
}

TEST_F(KeyRingTest, AnApplicationSwitchForgetsHeldModifiers)
{
    press(0x1D);
    WindowEvent e = {};
    e.message = WINDOW_ACTIVATE_APP;
    e.active = 0;
    window_proc(e);
    EXPECT_EQ(key_modifiers, 0u);
}

} // namespace
