#include "shared/language.h"

#include "shared/problem_report.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

const char* const LANGUAGE_CODES[LANGUAGE_COUNT] = {"EN", "DE", "FR", "BR_PT", "ES", "IT"};

char yes_no_letters[4] = {'Y', 'y', 'N', 'n'};

static const size_t LANGUAGE_HEADER_SIZE = 8;

static unsigned char* language_data = nullptr;
static size_t language_size = 0;
static bool language_loaded = false;
static char language_output[LANGUAGE_OUTPUT_LIMIT + 1];

void free_language()
{
    free(language_data);
    language_data = nullptr;
    language_size = 0;
    language_loaded = false;
}

static void reset_yes_no_letters()
{
    memcpy(yes_no_letters, "YyNn", 4);
}

// Takes ownership of a block holding a file of size bytes.
static void adopt_language_block(unsigned char* block, size_t size)
{
    language_data = block;
    language_size = size;
    if (size < 4 || memcmp(block, "STR0", 4) != 0)
        return;
    language_loaded = true;
    // A shorter text keeps the default letters for the missing places.
    const char* letters = get_language_string(LANGUAGE_YES_NO_TEXT);
    for (int i = 0; i < 4 && letters[i]; i++)
        yes_no_letters[i] = letters[i];
}

// The block is rounded up to whole 32-bit words, like the file's entries.
static unsigned char* allocate_language_block(size_t size)
{
    unsigned char* block = nullptr;
    if (size <= SIZE_MAX - 4)
        block = (unsigned char*)calloc(((size + 3) & ~(size_t)3) + 4, 1);
    if (!block) {
        printf("Memory allocation error!\n");
        fflush(stdout);
    }
    return block;
}

void load_language_data(const void* data, size_t size)
{
    free_language();
    reset_yes_no_letters();
    unsigned char* block = allocate_language_block(size);
    if (!block)
        return;
    if (size)
        memcpy(block, data, size);
    adopt_language_block(block, size);
}

void load_language(int index)
{
    free_language();
    reset_yes_no_letters();
    // With no language at all the programs would show no text.
    if (index < 0 || index >= LANGUAGE_COUNT) {
        report_problem("Language %d does not exist (0 EN, 1 DE, 2 FR, 3 BR_PT, 4 ES, 5 IT); language 0 (EN) is used",
                       index);
        index = 0;
    }
    std::string path = std::string("languages/KmrLang-") + LANGUAGE_CODES[index] + ".bin";
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) {
        printf("File not found.\n");
        fflush(stdout);
        report_unloaded_file(path.c_str(), "language file");
        return;
    }
    long size = -1;
    if (fseek(f, 0, SEEK_END) == 0)
        size = ftell(f);
    if (size < 0 || fseek(f, 0, SEEK_SET) != 0) {
        fclose(f);
        report_unloaded_file(path.c_str(), "language file");
        return;
    }
    unsigned char* block = allocate_language_block((size_t)size);
    if (!block) {
        fclose(f);
        report_unloaded_file(path.c_str(), "language file");
        return;
    }
    size_t got = fread(block, 1, (size_t)size, f);
    bool failed = ferror(f);
    fclose(f);
    adopt_language_block(block, got);
    if (failed || !language_loaded)
        report_unloaded_file(path.c_str(), "language file");
}

// The format of text n when its entry, its offset and its terminating NUL all
// lie inside the loaded file, and its kind gives a result; else nullptr.
static const char* find_language_format(int n, int* kind_count)
{
    if (!language_loaded || n < 0)
        return nullptr;
    size_t entry = LANGUAGE_HEADER_SIZE + 4 * (size_t)n;
    if (entry + 4 > language_size)
        return nullptr;
    const unsigned char* e = language_data + entry;
    size_t offset = e[0] | (size_t)e[1] << 8 | (size_t)e[2] << 16;
    *kind_count = get_language_kind_count(e[3]);
    if (*kind_count < 0 || offset >= language_size)
        return nullptr;
    if (!memchr(language_data + offset, 0, language_size - offset))
        return nullptr;
    return (const char*)language_data + offset;
}

// A format is used only when it takes exactly the kind's count of arguments,
// of the types recorded for its number.
static bool format_fits_text(int n, const char* format, int kind_count)
{
    ParsedFormat parsed;
    if (parse_language_format(format, &parsed, nullptr) != 0 || parsed.count != kind_count)
        return false;
    const LanguageTextUse* use = find_language_text(n);
    for (int i = 0; i < LANGUAGE_MAX_ARGS; i++) {
        LanguageArgType recorded = use ? use->types[i] : ARG_NONE;
        LanguageArgType found = i < parsed.count ? get_conversion_type(parsed.conversions[i].conversion) : ARG_NONE;
        if (recorded != found)
            return false;
    }
    return true;
}

const char* get_language_string(int n, LanguageArg a, LanguageArg b, LanguageArg c)
{
    language_output[0] = '\0';
    int kind_count = -1;
    const char* format = find_language_format(n, &kind_count);
    if (!format || !format_fits_text(n, format, kind_count))
        return language_output;
    const LanguageArg args[LANGUAGE_MAX_ARGS] = {a, b, c};
    format_language_text(language_output, sizeof language_output, format, args, kind_count);
    return language_output;
}
