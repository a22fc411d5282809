#pragma once
#include <cstdint>

// Keys are numbered by their set-1 scan codes, extended keys with 0x80 added
// (Up 0xC8, right Ctrl 0x9D, right Alt 0xB8, keypad Enter 0x9C): the numbers
// controls.ini holds. One table maps SDL's key positions onto them.
constexpr uint8_t KEY_IS_DOWN = 0x80;

// key_state[code] is KEY_IS_DOWN while the key is held, as of the last
// read_keyboard; prev_key_state holds what key_state was before that read.
// The game may clear a key_state byte to consume a press: it stays clear
// until the key is released and pressed again.
extern uint8_t key_state[256];
extern uint8_t prev_key_state[256];

int initdirectinput();
void release_directinput();
int init_keyboard();
void release_keyboard();

// prev_key_state = key_state, then the key presses and releases since the
// last read are applied to key_state in order.
void read_keyboard();

// Active: the mouse is captured (relative motion, kept in the window) and
// read; inactive: released to the system, and the next mouse read reports
// that input was lost.
void set_input_active(int active);

// The keyboard's name of a key, cut to 4 bytes: a name of 4 characters or
// more fills the buffer without a terminating NUL. An unknown code gives "".
char* get_key_name(int scan_code, char name[4]);

// The scan code of the key that types a letter or digit ('A'..'Z' or
// '0'..'9', given in upper case) on the current keyboard layout; 0 when
// no key types it.
int get_scan_code_of_key(int virtual_key);
