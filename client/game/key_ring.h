#pragma once
#include <cstdint>

// Typed keys, written by the window procedure and read one at a time with
// fetch_key. An entry holds the typed character (bits 0-7, 0 when none
// came), the scan code (bits 8-14), the extended-key flag (bit 15) and the
// modifiers held at the press (bits 16-21). The ring holds at most 255
// entries: a press that would fill it is lost, with its character.

constexpr int KEY_RING_SIZE = 256;

struct KeyRing {
    uint32_t entries[KEY_RING_SIZE];
    int32_t read;
    int32_t write;
};

extern KeyRing key_ring;

// Modifier bits, in key_modifiers and in ring entries.
constexpr uint32_t MOD_LEFT_SHIFT = 0x10000;
constexpr uint32_t MOD_RIGHT_SHIFT = 0x20000;
constexpr uint32_t MOD_LEFT_CTRL = 0x40000;
constexpr uint32_t MOD_RIGHT_CTRL = 0x80000;
constexpr uint32_t MOD_LEFT_ALT = 0x100000;
constexpr uint32_t MOD_RIGHT_ALT = 0x200000;

// Modifier keys held now.
extern uint32_t key_modifiers;

// A key press (auto-repeats too): a modifier only sets its bit; any other
// key becomes a ring entry.
void record_key_press(int scan_code, int extended);
// A key release: clears the released modifier's bit (either Shift clears
// both Shift bits).
void record_key_release(int scan_code, int extended);
// The character of the newest press, when that press made an entry that has
// no character yet; otherwise dropped.
void record_key_char(int character);

// The oldest entry, or 0 when the ring is empty.
uint32_t fetch_key();

void clear_key_ring();
