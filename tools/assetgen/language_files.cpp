// Compiles the text tables data/languages/<code>.txt into the language files
// languages/KmrLang-<code>.bin, and refuses any text that the programs could
// not format safely: a conversion that does not match the arguments its
// number takes, a form the formatter refuses, a result longer than its
// callers keep, or yes/no letters the programs cannot use.
//
// A table line is a text number and the text in double quotes, with the
// escapes \n, \" and \\; blank lines and lines starting with '#' are skipped.
// Tables are UTF-8; the files hold Windows-1252, the fonts' character set.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "shared/language.h"
#include "tools/assetgen/language_files.h"

namespace {

// Each table is read into an array of texts indexed by number, then checked against what the
// programs record about each number, and only a table without errors is laid out as a binary file.
// Reading stops at the first bad line, while the checks after it go on, so one run reports the
// errors of all texts. The length check of appended texts needs the lengths from the first round
// of checks and runs only if that round passed. The file is built in memory and written last, so a
// refused table writes nothing.
struct SourceText {
    bool present = false;
    int line = 0;
    std::string bytes; // Windows-1252
};

// The place that error messages name. While line is 0 only the path is printed, which suits a
// missing text, as it has no line.
struct TableReader {
    std::string path;
    int line = 0;

    // Returns 1 so that callers can report and fail in one statement; check_text discards that
    // value with a comma and returns -1 instead. A negative number leaves the text number out of
    // the message.
    int fail(const char* what, int number = -1) const
    {
        std::string where = path;
        if (line > 0) {
            where += ':';
            where += std::to_string(line);
        }
        if (number >= 0)
            fprintf(stderr, "assetgen: %s: text %d: %s\n", where.c_str(), number, what);
        else
            fprintf(stderr, "assetgen: %s: %s\n", where.c_str(), what);
        return 1;
    }
};

// Windows-1252 bytes 0x80-0x9F by the character they stand for; 0 where the
// code page has none.
const unsigned short CP1252_HIGH[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
};

// Reads one UTF-8 character at *p and appends its Windows-1252 byte.
// Returns 0, or 1 when the character is no valid UTF-8 or has no byte.
int append_cp1252(const char** p, std::string* out)
{
    // Read as unsigned, because a plain char may be negative from 0x80 up and would then pass the
    // first test.
    const unsigned char* s = (const unsigned char*)*p;
    unsigned code;
    int length;
    if (s[0] < 0x80) {
        code = s[0];
        length = 1;
    } else if ((s[0] & 0xE0) == 0xC0) {
        code = s[0] & 0x1F;
        length = 2;
    } else if ((s[0] & 0xF0) == 0xE0) {
        code = s[0] & 0x0F;
        length = 3;
    } else {
        // Stray continuation bytes and four-byte characters end here. Nothing is lost by that,
        // since each Windows-1252 character fits in three bytes.
        return 1;
    }
    for (int i = 1; i < length; i++) {
        // The terminating zero is no continuation byte either, so a character cut off at the end
        // of the string fails here before anything past it is read.
        if ((s[i] & 0xC0) != 0x80)
            return 1;
        // Six more bits per byte: E2 82 AC starts as 0x02, becomes 0x82 and then 0x20AC, which the
        // table below turns into byte 0x80.
        code = code << 6 | (s[i] & 0x3F);
    }
    *p += length;
    // In these two ranges the byte equals the character's code. The rest goes through the table,
    // whose zero entries cannot match because code is at least 0x80 by then.
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) {
        out->push_back((char)code);
        return 0;
    }
    for (int i = 0; i < 32; i++) {
        if (CP1252_HIGH[i] == code) {
            out->push_back((char)(0x80 + i));
            return 0;
        }
    }
    return 1;
}

// Parses the quoted text that starts at p.
int parse_quoted(const TableReader& reader, int number, const char* p, std::string* out)
{
    // The number serves only the error messages.
    if (*p++ != '"')
        return reader.fail("the text must stand in double quotes", number);
    while (*p != '"') {
        if (*p == '\0' || *p == '\n' || *p == '\r')
            return reader.fail("the text has no closing quote", number);
        if (*p == '\\') {
            // If the backslash ends the string, this reads the terminating zero, which is refused
            // as an unknown escape.
            char e = p[1];
            if (e == 'n')
                out->push_back('\n');
            else if (e == '"' || e == '\\')
                out->push_back(e);
            else
                return reader.fail("unknown escape (use \\n, \\\" or \\\\)", number);
            p += 2;
            continue;
        }
        // Tabs are refused too; a line break gets into a text only through its escape.
        if ((unsigned char)*p < 0x20)
            return reader.fail("a control character in the text", number);
        // Advances p past the whole character, so the loop has no step of its own.
        if (append_cp1252(&p, out))
            return reader.fail("a character that Windows-1252 cannot hold", number);
    }
    p++;
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
        p++;
    if (*p)
        return reader.fail("something follows the closing quote", number);
    return 0;
}

// Fills texts by number and returns 0, or 1 after reporting the first error. Entries must come in
// with present unset, since that flag is how duplicates are found. Numbers without a line are left
// for the caller to judge.
int read_text_table(const std::string& path, SourceText texts[LANGUAGE_TEXT_COUNT])
{
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) {
        fprintf(stderr, "assetgen: cannot open %s\n", path.c_str());
        return 1;
    }
    TableReader reader{path};
    char buffer[4096];
    int status = 0;
    while (status == 0 && fgets(buffer, sizeof buffer, f)) {
        reader.line++;
        const char* p = buffer;
        while (*p == ' ' || *p == '\t')
            p++;
        // The file is opened in binary mode, so a blank line may begin with a carriage return.
        if (*p == '#' || *p == '\n' || *p == '\r' || *p == '\0')
            continue;
        if (*p < '0' || *p > '9') {
            status = reader.fail("a line must start with a text number");
            break;
        }
        int number = 0;
        // Stops taking digits once the number reaches 1000, so a long run cannot overflow: 12345
        // is read as 1234.
        while (*p >= '0' && *p <= '9' && number < 1000)
            number = number * 10 + (*p++ - '0');
        while (*p == ' ' || *p == '\t')
            p++;
        if (number >= LANGUAGE_TEXT_COUNT) {
            status = reader.fail("the number lies past the last text", number);
        } else if (texts[number].present) {
            status = reader.fail("the text is given twice", number);
        } else {
            texts[number].present = true;
            // Kept so that checks made after reading can still name the line.
            texts[number].line = reader.line;
            status = parse_quoted(reader, number, p, &texts[number].bytes);
        }
    }
    fclose(f);
    return status;
}

const char* type_name(LanguageArgType type)
{
    switch (type) {
    case ARG_INT: return "int";
    case ARG_UNSIGNED: return "unsigned";
    case ARG_TEXT: return "text";
    default: return "none";
    }
}

std::string describe_types(const LanguageArgType* types, int count)
{
    std::string s;
    for (int i = 0; i < count; i++)
        s += std::string(i ? ", " : "") + type_name(types[i]);
    return s.empty() ? "no arguments" : s;
}

// The types fill the array from the front; the first ARG_NONE ends them, and a full array has no
// such mark.
int recorded_count(const LanguageTextUse& use)
{
    int n = 0;
    while (n < LANGUAGE_MAX_ARGS && use.types[n] != ARG_NONE)
        n++;
    return n;
}

int max_int(int a, int b)
{
    return a > b ? a : b;
}

// The longest result of one conversion with arguments of the given width.
int measure_conversion(const FormatConversion& conv, int arg_width)
{
    int length;
    switch (conv.conversion) {
    case 's':
        // A precision cuts text short: %.3s with an argument of up to 10 characters yields at most
        // 3. A negative precision sets no limit.
        length = conv.precision >= 0 && conv.precision < arg_width ? conv.precision : arg_width;
        break;
    case 'c':
        length = 1;
        break;
    case 'x':
        // The alternate form puts 0x in front, two characters more.
        length = max_int(arg_width, conv.precision) + (conv.alternate ? 2 : 0);
        break;
    case 'u':
        length = max_int(arg_width, conv.precision);
        break;
    default: // d, i: room for a sign before the precision's digits
        // An upper bound that may count the sign twice: %+.6d with an argument width of 4 gives
        // max(4, 7) + 1 = 8, though -123456 takes 7.
        length = max_int(arg_width, conv.precision + 1) + (conv.plus || conv.space ? 1 : 0);
        break;
    }
    // A field width pads short results but does not cut long ones.
    return max_int(length, conv.width);
}

// Pairs conversions and recorded widths by position, so it is meaningful only after check_text has
// found that their number and types agree.
int measure_format(const ParsedFormat& parsed, const LanguageTextUse& use)
{
    int length = parsed.literal_length;
    for (int i = 0; i < parsed.count; i++)
        length += measure_conversion(parsed.conversions[i], use.widths[i]);
    return length;
}

// Plain ASCII ranges, independent of the locale; accented letters count as neither upper nor
// lower.
bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool is_lower(char c) { return c >= 'a' && c <= 'z'; }

// Checks one text against its use; returns its longest result, or -1.
int check_text(const TableReader& reader, int n, const SourceText& text, const LanguageTextUse& use)
{
    ParsedFormat parsed;
    const char* error = nullptr;
    if (parse_language_format(text.bytes.c_str(), &parsed, &error) != 0)
        return reader.fail(error, n), -1;
    LanguageArgType found[LANGUAGE_MAX_ARGS] = {};
    for (int i = 0; i < parsed.count; i++)
        found[i] = get_conversion_type(parsed.conversions[i].conversion);
    int expected = recorded_count(use);
    // The counts must agree before the types are compared, so a missing or extra conversion is
    // refused as well as a wrong one.
    bool match = parsed.count == expected;
    for (int i = 0; i < expected && match; i++)
        match = found[i] == use.types[i];
    if (!match) {
        std::string what = "the conversions take " + describe_types(found, parsed.count) + ", but "
                           + use.role + " passes " + describe_types(use.types, expected);
        return reader.fail(what.c_str(), n), -1;
    }
    if (n == LANGUAGE_YES_NO_TEXT) {
        const std::string& s = text.bytes;
        // Each letter has a fixed place, as in "YyNn" for yes and no.
        if (s.size() != 4 || !is_upper(s[0]) || !is_lower(s[1]) || !is_upper(s[2]) || !is_lower(s[3]))
            return reader.fail("must be four letters: yes upper, yes lower, no upper, no lower", n), -1;
    }
    int length = measure_format(parsed, use);
    // A result exactly as long as the limit still passes.
    if (length > use.limit) {
        std::string what = "can format " + std::to_string(length) + " characters, but its callers keep "
                           + std::to_string(use.limit);
        return reader.fail(what.c_str(), n), -1;
    }
    return length;
}

// Stores the low byte first whatever the host's byte order: 0x01000234 becomes 34 02 00 01. The
// four bytes must already exist in the vector.
void put_word(std::vector<unsigned char>* out, size_t at, unsigned value)
{
    for (int i = 0; i < 4; i++)
        (*out)[at + i] = (unsigned char)(value >> (8 * i));
}

} // namespace

int build_language_file(const std::string& table_path, std::vector<unsigned char>* file)
{
    SourceText texts[LANGUAGE_TEXT_COUNT];
    if (read_text_table(table_path, texts))
        return 1;
    TableReader reader{table_path};
    int lengths[LANGUAGE_TEXT_COUNT] = {};
    // Errors are gathered with |= rather than returned at once, so the loop reaches each number.
    int status = 0;
    for (int n = 0; n < LANGUAGE_TEXT_COUNT; n++) {
        // Null for a number the programs do not use; such a number must not appear in the table.
        const LanguageTextUse* use = find_language_text(n);
        reader.line = texts[n].line;
        if (!use && texts[n].present) {
            status |= reader.fail("the programs do not use this number", n);
        } else if (use && !texts[n].present) {
            std::string what = std::string("missing (") + use->role + ")";
            status |= reader.fail(what.c_str(), n);
        } else if (use) {
            lengths[n] = check_text(reader, n, texts[n], *use);
            status |= lengths[n] < 0;
        }
    }
    // A text appended to another must still fit the other's callers.
    for (int n = 0; n < LANGUAGE_TEXT_COUNT && status == 0; n++) {
        const LanguageTextUse* use = find_language_text(n);
        // A negative appended_to means the text stands alone.
        if (!use || use->appended_to < 0)
            continue;
        // Used without a null check, so appended_to must name a number that is itself in use.
        const LanguageTextUse* head = find_language_text(use->appended_to);
        // Neither length can be -1 here, because a failed check has set status and keeps this loop
        // from running.
        int total = lengths[use->appended_to] + lengths[n];
        if (total > head->limit) {
            reader.line = texts[n].line;
            std::string what = "appended to text " + std::to_string(head->number) + " it makes "
                               + std::to_string(total) + " characters, but the callers keep "
                               + std::to_string(head->limit);
            status |= reader.fail(what.c_str(), n);
        }
    }
    if (status)
        return 1;

    // Four bytes of tag, four of count, then one word per number. The space is reserved before the
    // texts are added, so each word can be filled in once its offset is known.
    size_t table_end = 8 + 4 * LANGUAGE_TEXT_COUNT;
    file->assign(table_end, 0);
    memcpy(file->data(), "STR0", 4);
    put_word(file, 4, LANGUAGE_TEXT_COUNT);
    size_t empty_text = file->size(); // unused numbers share one empty text
    file->push_back(0);
    for (int n = 0; n < LANGUAGE_TEXT_COUNT; n++) {
        const LanguageTextUse* use = find_language_text(n);
        size_t offset = empty_text;
        unsigned kind = 0;
        if (use) {
            // Taken before the text is appended, so it points at the text's first byte, counted
            // from the start of the file.
            offset = file->size();
            kind = use->kind;
            file->insert(file->end(), texts[n].bytes.begin(), texts[n].bytes.end());
            file->push_back(0);
        }
        // The offset takes the low 24 bits and the kind the top 8: offset 0x1234 with kind 2 is
        // stored as 0x02001234.
        put_word(file, 8 + 4 * n, (unsigned)offset | kind << 24);
    }
    // A larger offset would spill into the kind's bits. Testing the whole size covers each offset,
    // as they all lie inside the file.
    if (file->size() >= (1u << 24)) {
        fprintf(stderr, "assetgen: %s: the texts pass the 24-bit offsets\n", table_path.c_str());
        return 1;
    }
    return 0;
}

// Stops at the first language that fails; files of the languages before it remain.
int generate_language_files(const AssetContext& context)
{
    std::string folder = context.out_dir + "/languages";
    if (make_folder(folder))
        return 1;
    for (const char* code : LANGUAGE_CODES) {
        std::vector<unsigned char> file;
        if (build_language_file(context.data_dir + "/languages/" + code + ".txt", &file))
            return 1;
        std::string path = folder + "/KmrLang-" + code + ".bin";
        if (write_file_bytes(path, file.data(), file.size()))
            return 1;
    }
    return 0;
}
