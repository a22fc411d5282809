#pragma once

// The settings keys of the input step: quit (the prompt in the game, else
// the client closes), saving the map to "vxl/lastsav.vxl", the volume and
// releasing the mouse in a window.
void handle_settings_keys();

// Writes the running map to path. 1 after the whole map was written (the
// chat log says so); 0 with one line on standard error otherwise.
int save_map_file(const char* path);

extern const char SAVED_MAP_PATH[];
