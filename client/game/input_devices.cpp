/*
 * Turns buffered mouse events into one state per frame and applies the volume, the cursor and the
 * window's activation. Movement and wheel are summed afresh at each read, but held buttons are
 * carried over in mouse_button_bits, because an event tells only of a change. set_app_active sets
 * the flags that the mouse and cursor functions go by.
 */
#include "client/game/input_devices.h"

#include "client/game/client_config.h"
#include "client/game/client_state.h"
#include "engine/platform/keyboard.h"
#include "engine/platform/mouse.h"
#include "engine/platform/sound.h"
#include "engine/platform/window.h"

int app_active = 1;
int windowed_active = 0;
uint32_t mouse_button_bits = 0;
int mouse_buttons_reset = 0;

// Entry n is 1000 * log10(n / 10), rounded: volume 5 gives -301 and volume 10 gives 0. Zero has no
// logarithm and takes -10000 instead.
const int32_t VOLUME_TABLE[11] = {-10000, -1000, -699, -523, -398, -301, -222, -155, -97, -46, 0};

namespace {

constexpr int MOUSE_READ_MAX = 64;

void clear_mouse_state()
{
    client_state.mouse = {0, 0, 0, 0};
}

} // namespace

void read_mouse()
{
    if (!app_active || !mouse_exists()) {
        clear_mouse_state();
        return;
    }
    MouseEvent events[MOUSE_READ_MAX];
    int count = 0;
    // After a loss the mouse is acquired again and read once more. Held buttons are forgotten,
    // since a release may have been missed meanwhile.
    if (read_mouse_events(events, MOUSE_READ_MAX, &count) == MOUSE_INPUT_LOST) {
        acquire_mouse();
        mouse_button_bits = 0;
        if (read_mouse_events(events, MOUSE_READ_MAX, &count) == MOUSE_INPUT_LOST) {
            clear_mouse_state();
            return;
        }
    }
    MouseState& mouse = client_state.mouse;
    mouse.dx = mouse.dy = mouse.wheel = 0;
    uint32_t bits = mouse_button_bits;
    for (int i = 0; i < count; i++) {
        const MouseEvent& e = events[i];
        switch (e.kind) {
        case MOUSE_MOVE_X: mouse.dx += e.value; break;
        case MOUSE_MOVE_Y: mouse.dy += e.value; break;
        case MOUSE_WHEEL: mouse.wheel += e.value; break;
        case MOUSE_BUTTON:
            if (e.button >= 0 && e.button <= 3) {
                // Bit 0x80 marks a press, its absence a release. Pressing button 2 sets bit value
                // 4.
                if (e.value & 0x80)
                    bits |= 1u << e.button;
                else
                    bits &= ~(1u << e.button);
            }
            break;
        default: break;
        }
    }
    mouse_button_bits = bits;
    // Done after the events, so presses from this same batch are dropped too.
    if (mouse_buttons_reset) {
        mouse_buttons_reset = 0;
        mouse_button_bits = 0;
    }
    mouse.buttons = mouse_button_bits;
}

void apply_volume()
{
    if (!sound_exists())
        return;
    int32_t volume = client_config.volume;
    // Clamped because it indexes the table: a configured 14 becomes 10.
    volume = volume < 0 ? 0 : volume > 10 ? 10 : volume;
    set_sound_volume(VOLUME_TABLE[volume]);
}

void update_cursor_capture()
{
    if (windowed_active || app_active) {
        center_cursor();
        // The cursor's display count moves by one per call. Undoing the step below -1 keeps it at
        // -1 instead of sinking further every frame, so a single call can show the cursor again.
        if (show_cursor(0) < -1)
            show_cursor(1);
    } else {
        if (show_cursor(1) > 0)
            show_cursor(0);
    }
}

void set_app_active(int active)
{
    app_active = active;
    if (client_config.windowed_mode)
        windowed_active = active;
    set_input_active(active);
}
