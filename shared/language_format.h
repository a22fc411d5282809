#pragma once
#include <cstddef>
#include <cstdint>

#include "shared/language_texts.h"

// The typed formatter of language texts. A format comes from a file, so it is
// never handed to printf: it is walked here, and only the conversions
// %s %d %i %u %c %x and %% with flags, width and precision are accepted.

// One argument as the caller passes it. Implicit from int32_t, uint32_t and
// text, so callers write get_language_string(TEXT_MAP_CHANGE, map_name, seconds).
struct LanguageArg {
    LanguageArgType type = ARG_NONE;
    int32_t number = 0; // the int, or the unsigned's bits
    const char* text = nullptr;

    constexpr LanguageArg() = default;
    constexpr LanguageArg(int32_t value) : type(ARG_INT), number(value) {}
    constexpr LanguageArg(uint32_t value) : type(ARG_UNSIGNED), number((int32_t)value) {}
    constexpr LanguageArg(const char* value) : type(ARG_TEXT), text(value) {}
};

struct FormatConversion {
    char conversion;  // one of s d i u c x
    bool left;        // '-'
    bool plus;        // '+'
    bool space;       // ' '
    bool zero;        // '0'
    bool alternate;   // '#'
    int width;        // -1 when none
    int precision;    // -1 when none
};

struct ParsedFormat {
    int count;                       // conversions that take an argument
    FormatConversion conversions[LANGUAGE_MAX_ARGS];
    int literal_length;              // characters outside the conversions
};

// The argument type a conversion takes.
LanguageArgType get_conversion_type(char conversion);

// Checks a format and collects its conversions. Returns 0, or -1 with a
// reason in *error: %n, '*', a positional '$', a length modifier, an unknown
// conversion, a flag the conversion does not take, more than
// LANGUAGE_MAX_ARGS conversions, or a '%' at the end.
int parse_language_format(const char* format, ParsedFormat* parsed, const char** error);

// Formats into out (out_size bytes, NUL-terminated, cut to fit). The format
// must have passed parse_language_format. An argument of another type than
// its conversion is printed as well as it can be: a number for %s becomes its
// decimal text, a text for a number conversion is printed as it is; a missing
// argument prints as the empty text or 0.
void format_language_text(char* out, size_t out_size, const char* format,
                          const LanguageArg* args, int arg_count);
