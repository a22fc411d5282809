#pragma once

// Shows a message box with one OK button and waits for it. Every box also
// writes "caption: text" to standard error, so the message survives when no
// box can be shown: with no display (SDL's dummy or offscreen video driver,
// or no display server at all) no box opens, since a modal box there would
// wait forever. owned = 1 puts the box over the game window when it exists.
void show_message_box(const char* caption, const char* text, int owned);

// SDL turns SIGTERM and SIGINT into a quit event, which a waiting box never
// reads; while a box waits they end the program at once instead, with this
// status (1 until set).
void set_message_box_stop_status(int status);

// 1 when message boxes are left out (no display to show them on).
int message_boxes_suppressed();
