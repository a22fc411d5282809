#pragma once

// The client's input step, once per frame while the window is active: reads
// keyboard and mouse and acts on them. Its effects reach the simulation in
// the next frame.
void process_input();

// What the input step does with the devices' state once read (key_state,
// prev_key_state, client_state.mouse and prev_mouse_buttons): the chat line,
// the periodic reports, the menus, the settings keys, and while the local
// player is alive his movement, the map view, tools, reload and colours.
// Takes at most one typed key from the key ring.
void handle_input_step();
