/*
 * Checks and prints printf-style texts without ever handing the whole format string to printf. The
 * check and the printer both walk the text through read_conversion, so they agree on where a
 * conversion ends and what is refused. The check collects conversions and counts literal
 * characters; the printer takes the arguments in order and rebuilds a small printf form for each
 * conversion from its parsed fields. The check has to come first, because the printer reports no
 * error and just ends the text at a refused conversion.
 */
#include "shared/language_format.h"

#include <cstdio>
#include <cstring>

// Widths and precisions are kept up to this value. Anything wider pads past
// the 255 characters a result may hold, so the cut result stays the same.
static const int FORMAT_NUMBER_CAP = 512;

LanguageArgType get_conversion_type(char conversion)
{
    switch (conversion) {
    case 's': return ARG_TEXT;
    case 'd': case 'i': case 'c': return ARG_INT;
    case 'u': case 'x': return ARG_UNSIGNED;
    default: return ARG_NONE;
    }
}

static bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

static int read_number(const char** p)
{
    int value = 0;
    while (is_digit(**p)) {
        // Capping after each digit keeps the product at 5129 or less, so a long run of digits
        // cannot overflow: "99999" goes 9, 99, 512, 512, 512.
        value = value * 10 + (**p - '0');
        if (value > FORMAT_NUMBER_CAP)
            value = FORMAT_NUMBER_CAP;
        (*p)++;
    }
    return value;
}

static const char* flags_allowed(char conversion)
{
    switch (conversion) {
    case 'd': case 'i': return "-+ 0";
    case 'u': return "-0";
    case 'x': return "-0#";
    default: return "-";
    }
}

// Reads the conversion after a '%'. Returns 1 for a conversion, 0 for "%%",
// -1 for a form the formatter refuses; *p moves past what was read.
static int read_conversion(const char** p, FormatConversion* conv, const char** error)
{
    const char* s = *p;
    *conv = FormatConversion{0, false, false, false, false, false, -1, -1};
    // Only a '%' that follows directly is the escape; "%-%" falls through and is refused as an
    // unknown conversion.
    if (*s == '%') {
        *p = s + 1;
        return 0;
    }
    char flags[8] = {};
    int flag_count = 0;
    // strchr also matches the terminating NUL, so the test of *s keeps the loop from running past
    // the end.
    while (*s && strchr("-+ 0#", *s)) {
        if (flag_count < 7)
            flags[flag_count++] = *s;
        conv->left |= *s == '-';
        conv->plus |= *s == '+';
        conv->space |= *s == ' ';
        conv->zero |= *s == '0';
        conv->alternate |= *s == '#';
        s++;
    }
    if (*s == '*') {
        *error = "'*' takes a width or precision from the arguments";
        return -1;
    }
    if (is_digit(*s))
        conv->width = read_number(&s);
    // In "%1$s" the 1 has already been read as a width, so the '$' turns up here.
    if (*s == '$') {
        *error = "positional arguments ('$') are not allowed";
        return -1;
    }
    if (*s == '.') {
        s++;
        if (*s == '*') {
            *error = "'*' takes a width or precision from the arguments";
            return -1;
        }
        conv->precision = read_number(&s);
    }
    char c = *s;
    if (c == 'n') {
        *error = "%n is not allowed";
        return -1;
    }
    // Has to come before the strchr below, which would match '\0' against its own string's
    // terminator and report a length modifier.
    if (c == '\0') {
        *error = "the format ends inside a conversion";
        return -1;
    }
    if (strchr("hlLqjzt", c)) {
        *error = "length modifiers are not allowed";
        return -1;
    }
    if (get_conversion_type(c) == ARG_NONE) {
        *error = "unknown conversion (allowed: %s %d %i %u %c %x %%)";
        return -1;
    }
    // Which flags are allowed depends on the letter, known only now: "%+d" passes, "%+u" does not.
    for (int i = 0; i < flag_count; i++) {
        if (!strchr(flags_allowed(c), flags[i])) {
            *error = "a flag that this conversion does not take";
            return -1;
        }
    }
    conv->conversion = c;
    *p = s + 1;
    return 1;
}

// Stops at the first refusal, leaving in parsed what was collected so far. "%s: %d%%" gives count
// 2 and literal_length 3, because "%%" counts as the one character it prints.
int parse_language_format(const char* format, ParsedFormat* parsed, const char** error)
{
    *parsed = ParsedFormat{};
    const char* ignored = nullptr;
    if (!error)
        error = &ignored;
    const char* p = format;
    while (*p) {
        if (*p != '%') {
            parsed->literal_length++;
            p++;
            continue;
        }
        p++;
        FormatConversion conv;
        int r = read_conversion(&p, &conv, error);
        if (r < 0)
            return -1;
        if (r == 0) {
            parsed->literal_length++;
            continue;
        }
        if (parsed->count == LANGUAGE_MAX_ARGS) {
            *error = "more than three conversions";
            return -1;
        }
        parsed->conversions[parsed->count++] = conv;
    }
    return 0;
}

// Builds a printf conversion from checked parts only.
static void build_printf_form(char* form, size_t size, const FormatConversion& conv, char conversion)
{
    // At its longest the form is '%', five flags, three width digits, a dot with three precision
    // digits, the letter and the NUL: 15 bytes, within the caller's 32.
    int n = snprintf(form, size, "%%%s%s%s%s%s", conv.left ? "-" : "", conv.plus ? "+" : "",
                     conv.space ? " " : "", conv.zero ? "0" : "", conv.alternate ? "#" : "");
    if (conv.width >= 0)
        n += snprintf(form + n, size - n, "%d", conv.width);
    if (conv.precision >= 0)
        n += snprintf(form + n, size - n, ".%d", conv.precision);
    snprintf(form + n, size - n, "%c", conversion);
}

// Prints one conversion at out (room bytes, room >= 1); returns the
// characters written.
static size_t print_conversion(char* out, size_t room, const FormatConversion& conv,
                               const LanguageArg& arg)
{
    char form[32];
    int written;
    LanguageArgType want = get_conversion_type(conv.conversion);
    if (want == ARG_TEXT || arg.type == ARG_TEXT) {
        char digits[16] = "";
        const char* text = digits;
        if (arg.type == ARG_TEXT)
            text = arg.text ? arg.text : "";
        else if (arg.type == ARG_INT)
            snprintf(digits, sizeof digits, "%d", arg.number);
        else if (arg.type == ARG_UNSIGNED)
            snprintf(digits, sizeof digits, "%u", (uint32_t)arg.number);
        // A text in a number's place keeps only its width and side.
        FormatConversion as_text = conv;
        // For %s a precision would cut the text, so it is dropped here: "%.2d" given "Blue" prints
        // "Blue", not "Bl".
        if (want != ARG_TEXT)
            as_text = FormatConversion{'s', conv.left, false, false, false, false, conv.width, -1};
        build_printf_form(form, sizeof form, as_text, 's');
        written = snprintf(out, room, form, text);
    } else {
        build_printf_form(form, sizeof form, conv, conv.conversion);
        if (want == ARG_INT)
            written = snprintf(out, room, form, arg.number);
        else
            written = snprintf(out, room, form, (uint32_t)arg.number);
    }
    if (written < 0)
        return 0;
    // snprintf returns the length it wanted, not what fitted: with room 5 and seven characters it
    // says 7, but 4 were written. Returning 4 keeps the caller's offset on the NUL.
    return (size_t)written < room ? (size_t)written : room - 1;
}

void format_language_text(char* out, size_t out_size, const char* format,
                          const LanguageArg* args, int arg_count)
{
    if (out_size == 0)
        return;
    size_t used = 0;
    int next_arg = 0;
    const char* p = format;
    out[0] = '\0';
    // One byte stays reserved for the NUL, so print_conversion gets a room of at least 2.
    while (*p && used + 1 < out_size) {
        if (*p != '%') {
            out[used++] = *p++;
            continue;
        }
        p++;
        FormatConversion conv;
        const char* error = nullptr;
        int r = read_conversion(&p, &conv, &error);
        if (r < 0)
            break;
        if (r == 0) {
            out[used++] = '%';
            continue;
        }
        LanguageArg arg = next_arg < arg_count ? args[next_arg] : LanguageArg{};
        next_arg++;
        used += print_conversion(out + used, out_size - used, conv, arg);
    }
    out[used] = '\0';
}
