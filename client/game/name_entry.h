#pragma once

// The first screen: a player whose configured name is still the default is
// asked for one; anybody else goes straight on to loading.

constexpr int NAME_EDIT_SIZE = 16;     // 14 characters, the '_' cursor, NUL
constexpr int NAME_EDIT_MAX_CHARS = 14;

extern int name_edit_active;
extern char name_edit_text[NAME_EDIT_SIZE];

// The handler of SCREEN_NAME_ENTRY.
void run_name_entry_screen();

// Takes one key ring entry into text, which ends with the '_' cursor:
// Backspace deletes, Enter accepts a non-empty name (the cursor is then
// removed) and returns 1, a printable character other than ; # " ' is
// inserted up to 14 characters. Anything else does nothing; returns 0.
int edit_name_line(char* text);

// 1 for a character that a typed name may hold: printable, and not one
// that the settings file would read as a comment or a quote.
int is_name_character(int character);

// Starts a menu frame: the depth buffer filled from a fixed view for the
// menu models, then the frame cleared to black.
void begin_menu_frame();
