#pragma once
#include <cstdint>

// The chat line the local player types: opened by a key, edited one typed
// character a frame, sent with Enter, dropped with Esc.

// While a line is open, takes the frame's typed character k (0 for none)
// and returns 1: nothing else of the input step runs. 0 when no line is
// open.
int edit_chat_line(int k);

// 't'/'T' opens a line to everybody, 'y'/'Y' one to the team, '/' one to
// everybody that starts with the slash; the player then lets go of every
// key. 1 when a line was opened.
int open_chat_line(int k);
