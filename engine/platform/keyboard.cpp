/*
 * Turns key changes into two tables, the keys down now and those down at the read before.
 * record_key_event queues each change and also updates held_keys; read_keyboard plays the queue
 * into key_state and empties it. initdirectinput has to succeed before init_keyboard, which starts
 * the queueing.
 */
#include "engine/platform/keyboard.h"

#include <cstring>

#include "engine/platform/mouse.h"
#include "engine/platform/platform_internal.h"

uint8_t key_state[256];
uint8_t prev_key_state[256];

namespace {

constexpr int KEY_BUFFER_SIZE = 256;

struct KeyChange {
    uint8_t dik;
    uint8_t down;
};

int keyboard_ready = 0;
int input_initialised = 0;
uint8_t held_keys[256]; // what the key events say now, for a buffer overflow
KeyChange changes[KEY_BUFFER_SIZE];
int change_count = 0;
bool changes_overflowed = false;

} // namespace

void record_key_event(int dik, int down)
{
    if (dik <= 0 || dik > 255)
        return;
    // Updated even when the queue is full, so read_keyboard can still copy the right state after
    // an overflow.
    held_keys[dik] = down ? KEY_IS_DOWN : 0;
    if (!keyboard_ready)
        return;
    if (change_count == KEY_BUFFER_SIZE) {
        changes_overflowed = true;
        return;
    }
    changes[change_count++] = {static_cast<uint8_t>(dik), static_cast<uint8_t>(down ? 1 : 0)};
}

void release_held_keys()
{
    // Going through record_key_event queues the releases too, so the next read_keyboard clears
    // these keys without waiting for key-up events.
    for (int dik = 1; dik < 256; ++dik)
        if (held_keys[dik])
            record_key_event(dik, 0);
}

int initdirectinput()
{
    if (!input_initialised && SDL_InitSubSystem(SDL_INIT_EVENTS) != 0)
        return 0;
    input_initialised = 1;
    return 1;
}

void release_directinput()
{
    if (!input_initialised)
        return;
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
    input_initialised = 0;
}

int init_keyboard()
{
    if (!input_initialised)
        return 0;
    memset(held_keys, 0, sizeof held_keys);
    change_count = 0;
    changes_overflowed = false;
    keyboard_ready = 1;
    SDL_StartTextInput();
    return 1;
}

void release_keyboard()
{
    if (!keyboard_ready)
        return;
    SDL_StopTextInput();
    keyboard_ready = 0;
}

void read_keyboard()
{
    // Copied before the ready test, so without a keyboard both tables become equal and comparing
    // them shows no new press.
    memcpy(prev_key_state, key_state, sizeof key_state);
    if (!keyboard_ready)
        return;
    if (changes_overflowed) {
        memcpy(key_state, held_keys, sizeof key_state);
    } else {
        for (int i = 0; i < change_count; ++i)
            key_state[changes[i].dik] = changes[i].down ? KEY_IS_DOWN : 0;
    }
    change_count = 0;
    changes_overflowed = false;
}

void set_input_active(int active)
{
    if (sdl_window) {
        SDL_SetWindowGrab(sdl_window, active ? SDL_TRUE : SDL_FALSE);
        SDL_SetRelativeMouseMode(active ? SDL_TRUE : SDL_FALSE);
    }
    if (active)
        acquire_mouse();
    else
        lose_mouse_input();
}
