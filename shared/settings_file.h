#pragma once
// Settings files read with iniparser. iniparser refuses a whole file for one
// line longer than it takes; here such a line is skipped, with a warning
// naming the file and the line, and every other setting holds.

struct _dictionary_;

enum SettingsFileResult {
    SETTINGS_LOADED,     // the dictionary holds the file
    SETTINGS_MISSING,    // no such file: the normal first start, nothing said
    SETTINGS_UNREADABLE, // it exists but could not be read or parsed (said on standard error)
};

// The longest line iniparser reads, without its line end; a line continued
// with a backslash counts together with the lines it continues.
constexpr int SETTINGS_LINE_LIMIT = 1022;

// The file as a new dictionary, or nullptr; *result (when given) tells why.
struct _dictionary_* load_settings_file(const char* path, int* result = nullptr);
