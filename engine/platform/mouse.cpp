/*
 * Holds mouse events in arrival order until the game reads them. The record functions append
 * through buffer_event, which drops an event unless the mouse is ready and acquired and there is
 * room. lose_mouse_input empties the buffer, and reads then report lost input until acquire_mouse.
 */
#include "engine/platform/mouse.h"

#include <algorithm>
#include <cstring>

#include "engine/platform/platform_internal.h"

namespace {

int mouse_ready = 0;
int mouse_acquired = 0;
MouseEvent buffered[MOUSE_EVENT_BUFFER];
int buffered_count = 0;

void buffer_event(int kind, int button, int value)
{
    if (!mouse_ready || !mouse_acquired || buffered_count == MOUSE_EVENT_BUFFER)
        return;
    buffered[buffered_count++] = {kind, button, value};
}

} // namespace

void record_mouse_move(int dx, int dy)
{
    if (dx)
        buffer_event(MOUSE_MOVE_X, 0, dx);
    if (dy)
        buffer_event(MOUSE_MOVE_Y, 0, dy);
}

void record_mouse_wheel(int delta)
{
    if (delta)
        buffer_event(MOUSE_WHEEL, 0, delta);
}

void record_mouse_button(int button, int down)
{
    buffer_event(MOUSE_BUTTON, button, down ? 0x80 : 0);
}

void lose_mouse_input()
{
    mouse_acquired = 0;
    buffered_count = 0;
}

int init_mouse()
{
    mouse_ready = 1;
    mouse_acquired = 1;
    buffered_count = 0;
    return 1;
}

void release_mouse()
{
    mouse_ready = 0;
    mouse_acquired = 0;
    buffered_count = 0;
}

int mouse_exists()
{
    return mouse_ready;
}

int acquire_mouse()
{
    if (!mouse_ready)
        return 0;
    mouse_acquired = 1;
    return 1;
}

int read_mouse_events(MouseEvent* events, int max, int* count)
{
    *count = 0;
    if (!mouse_ready || !mouse_acquired)
        return MOUSE_INPUT_LOST;
    // Clamping makes a negative max take nothing. With 10 events buffered and max 4, the oldest 4
    // are copied out and the other 6 slide to the front, still in order.
    int taken = std::clamp(max, 0, buffered_count);
    memcpy(events, buffered, sizeof(MouseEvent) * taken);
    memmove(buffered, buffered + taken, sizeof(MouseEvent) * (buffered_count - taken));
    buffered_count -= taken;
    *count = taken;
    return MOUSE_READ_DONE;
}
