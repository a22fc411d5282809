// fuzz-libs: game_shared
// Arbitrary bytes as a language file, every text number formatted with
// arguments of every type, and arbitrary bytes as a format.
#include "shared/language.h"

#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An odd first byte puts the rest behind a valid header, so most inputs
    // reach the entry table instead of stopping at the magic.
    std::string file;
    if (size > 0 && (data[0] & 1))
        file.assign("STR0\0\0\0\0", 8);
    file.append((const char*)data + (size > 0), size - (size > 0));
    load_language_data(file.data(), file.size());
    static const char long_text[] = "a name far longer than any player's name could ever be, "
                                    "to push the result past its 255 characters 0123456789"
                                    "0123456789012345678901234567890123456789012345678901234567890"
                                    "0123456789012345678901234567890123456789012345678901234567890";
    for (int n = -1; n < 130; n++) {
        get_language_string(n);
        get_language_string(n, "Alice", "Bob", "Carol");
        get_language_string(n, -2147483647 - 1, 4294967295u, 31);
        get_language_string(n, long_text, 7, long_text);
        get_language_string(n, nullptr, nullptr, nullptr);
    }
    free_language();

    std::string format((const char*)data, size); // cut at its first NUL
    ParsedFormat parsed;
    if (parse_language_format(format.c_str(), &parsed, nullptr) == 0) {
        char out[LANGUAGE_OUTPUT_LIMIT + 1];
        const LanguageArg args[LANGUAGE_MAX_ARGS] = {"text", -5, 77u};
        format_language_text(out, sizeof out, format.c_str(), args, parsed.count);
        if (strlen(out) > LANGUAGE_OUTPUT_LIMIT)
            __builtin_trap();
    }
    return 0;
}
