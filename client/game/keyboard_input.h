#pragma once

// The client's input step, once per frame while the window is active: reads
// keyboard and mouse and acts on them.
void process_input();
