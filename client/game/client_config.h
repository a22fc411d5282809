#pragma once
#include <cstdint>

#include <iniparser.h>

#include "shared/player.h"

// The client's settings from "config.ini", section [client]. Every start
// applies the defaults and limits of one key table, writes the applied values
// back and rewrites the file, so after the first start it holds a complete,
// valid set of keys. The settings dictionary stays loaded: name entry stores
// a new name in it and saves it with save_config.

struct ClientConfig {
    int32_t screen_width;    // client:xres
    int32_t screen_height;   // client:yres
    int32_t volume;          // client:vol, 0..10
    int32_t invert_y;        // client:inverty
    float mouse_sensitivity; // client:mouse_sensitivity, 0..10
    float mouse_factor;      // radians per mouse count
    int32_t windowed_mode;   // client:windowed: not 0 is a window
    char name[PLAYER_NAME_SIZE];
    uint8_t language;        // client:language, 0 EN .. 5 IT
};

extern ClientConfig client_config;

// The name that makes the first start ask for one.
constexpr const char DEFAULT_PLAYER_NAME[] = "Doriz";

// A frame below this size cannot be drawn (the focal length is half the
// width), so smaller settings are raised to it.
constexpr int32_t MIN_SCREEN_WIDTH = 320;
constexpr int32_t MIN_SCREEN_HEIGHT = 240;

// "config.ini" as loaded (or a new empty dictionary), updated with the
// applied values; "controls.ini" as loaded or null.
extern dictionary* config_dict;
extern dictionary* controls_dict;

// Reads config.ini, applies and rewrites it, then load_controls. Returns 1.
// A config.ini that exists but cannot be read is kept as config.ini.bad
// (with a line saying so) before the defaults are written; when it cannot
// be put aside it is never written over. The file holds the name in UTF-8.
int load_client_config();

// Writes the dictionary to "config.ini". 1 when written, 0 after the box
// "Failed to open config file." captioned "File Not Found".
int save_config(dictionary* settings);

// mouse_sensitivity / 10 x 0.005.
float mouse_factor();

// Frees both dictionaries.
void free_client_config();
