#include "client/game/key_ring.h"

#include <cstring>

KeyRing key_ring;
uint32_t key_modifiers = 0;

namespace {

// Set when the newest press made an entry, so a character that follows a
// lost press or a modifier does not land on an older key.
bool newest_press_entered = false;

// The modifier bit of a scan code with its extended flag (0x80), or 0.
uint32_t get_modifier_bit(int code)
{
    switch (code) {
    case 0x1D: return MOD_LEFT_CTRL;
    case 0x2A: return MOD_LEFT_SHIFT;
    case 0x36: return MOD_RIGHT_SHIFT;
    case 0x38: return MOD_LEFT_ALT;
    case 0x9D: return MOD_RIGHT_CTRL;
    case 0xB8: return MOD_RIGHT_ALT;
    default: return 0;
    }
}

int get_key_code(int scan_code, int extended)
{
    return (scan_code & 0x7F) | (extended ? 0x80 : 0);
}

} // namespace

void record_key_press(int scan_code, int extended)
{
    uint32_t modifier = get_modifier_bit(get_key_code(scan_code, extended));
    if (modifier) {
        key_modifiers |= modifier;
        newest_press_entered = false;
        return;
    }
    uint32_t entry = (uint32_t)(scan_code & 0x7F) << 8 | (extended ? 0x8000u : 0u) | key_modifiers;
    int next = (key_ring.write + 1) % KEY_RING_SIZE;
    if (next == key_ring.read) {
        newest_press_entered = false;
        return;
    }
    key_ring.entries[key_ring.write] = entry;
    key_ring.write = next;
    newest_press_entered = true;
}

void record_key_release(int scan_code, int extended)
{
    uint32_t modifier = get_modifier_bit(get_key_code(scan_code, extended));
    if (modifier & (MOD_LEFT_SHIFT | MOD_RIGHT_SHIFT))
        modifier = MOD_LEFT_SHIFT | MOD_RIGHT_SHIFT;
    key_modifiers &= ~modifier;
}

void record_key_char(int character)
{
    if (!newest_press_entered || key_ring.read == key_ring.write)
        return;
    uint32_t& entry = key_ring.entries[(key_ring.write + KEY_RING_SIZE - 1) % KEY_RING_SIZE];
    // A second character for one press (a dead key, an input method) would
    // mix two characters' bits.
    if ((entry & 0xFF) == 0)
        entry |= (uint32_t)(character & 0xFF);
}

uint32_t fetch_key()
{
    if (key_ring.read == key_ring.write)
        return 0;
    uint32_t entry = key_ring.entries[key_ring.read];
    key_ring.read = (key_ring.read + 1) % KEY_RING_SIZE;
    return entry;
}

void clear_key_ring()
{
    memset(&key_ring, 0, sizeof key_ring);
    key_modifiers = 0;
    newest_press_entered = false;
}
