#pragma once
#include <cstddef>

#include "shared/language_format.h"
#include "shared/language_text_names.h" // the names of the text numbers

// Numbered texts from the language file "languages/KmrLang-<code>.bin" in the
// working folder. Every text comes back formatted in one shared 256-byte
// buffer, which the next call overwrites; a text that is missing, damaged or
// does not take the arguments its number takes comes back empty.

constexpr int LANGUAGE_COUNT = 6;
extern const char* const LANGUAGE_CODES[LANGUAGE_COUNT]; // by language index

// The yes/no letters, taken from text 93 ("YyNn" when none are loaded).
constexpr int LETTER_YES_UPPER = 0; // the client's quit prompt: yes
constexpr int LETTER_YES_LOWER = 1; // the server's chat vote
constexpr int LETTER_NO_UPPER = 2;  // the client's quit prompt: no
constexpr int LETTER_NO_LOWER = 3;
extern char yes_no_letters[4];

// Loads the file of language index (0 EN, 1 DE, 2 FR, 3 BR_PT, 4 ES, 5 IT).
// Another index loads language 0, after a line saying so. A missing file
// prints "File not found."; a file that cannot be read or holds no texts
// leaves every text empty; each of these also gets a line naming the file.
void load_language(int index);

// Takes the bytes of a language file as load_language takes them from disk.
void load_language_data(const void* data, size_t size);

const char* get_language_string(int n, LanguageArg a = {}, LanguageArg b = {}, LanguageArg c = {});

void free_language();
