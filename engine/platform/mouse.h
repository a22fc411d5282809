#pragma once

// The mouse as a stream of buffered events, read once per frame by the
// game's read_mouse. Buttons: 0 left, 1 right, 2 middle, 3 fourth.
enum MouseEventKind {
    MOUSE_MOVE_X,  // value: movement in mouse units, right positive
    MOUSE_MOVE_Y,  // value: movement, down positive
    MOUSE_WHEEL,   // value: 120 per notch, away from the user positive
    MOUSE_BUTTON,  // button; value 0x80 pressed, 0 released
};

struct MouseEvent {
    int kind;
    int button;
    int value;
};

constexpr int MOUSE_EVENT_BUFFER = 256;

// read_mouse_events results.
constexpr int MOUSE_READ_DONE = 0;
constexpr int MOUSE_INPUT_LOST = 1; // focus or capture was lost: acquire_mouse, then read again

int init_mouse();
void release_mouse();
int mouse_exists();

// Takes up to max of the buffered events, oldest first, into events and
// their number into count. Events past a full buffer are lost.
int read_mouse_events(MouseEvent* events, int max, int* count);

// Starts buffering again after a lost input; 1 when the mouse exists.
int acquire_mouse();
