/*
 * Checks how language files are loaded and how their numbered texts are formatted, both with the
 * real files and with small ones built here. Loading sets global state: the texts that
 * get_language_string formats and the four yes_no_letters taken from text 93. Most tests pass
 * bytes straight to the loader, while the others write a file into a temporary folder and load it
 * by language number. Since files are opened relative to the working folder, the fixture changes
 * that folder and restores it afterwards.
 */
#include "shared/language.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// One text of a built file. The kind tells which arguments the format takes: in the cases below 1
// is none, 2 one text, 3 two texts, 4 one int, 6 three ints, 7 an int and a text, and 9 one
// unsigned.
struct Entry {
    int n;
    int kind;
    std::string format;
};

// A language file with entries 0..count-1; numbers not listed get kind 0.
std::vector<uint8_t> build_language(const std::vector<Entry>& entries, int count)
{
    // The file has 4 bytes of magic, 4 bytes left at zero, a record of 4 bytes for each number,
    // and then the formats. With a count of 3 the first format starts at byte 20.
    std::vector<uint8_t> file(8 + 4 * count, 0);
    memcpy(file.data(), "STR0", 4);
    for (const Entry& e : entries) {
        // The offset counts from the start of the file and must be taken before the format is
        // appended.
        size_t offset = file.size();
        file.insert(file.end(), e.format.begin(), e.format.end());
        file.push_back(0);
        // Taken after the appends, because they may move the vector's memory. The entry number
        // must be below count, or the record would be written over the formats or past the end.
        uint8_t* p = file.data() + 8 + 4 * e.n;
        // The offset fills three bytes, lowest first, and the kind takes the fourth.
        p[0] = offset & 0xFF;
        p[1] = offset >> 8 & 0xFF;
        p[2] = offset >> 16 & 0xFF;
        p[3] = (uint8_t)e.kind;
    }
    return file;
}

// Callers pass temporaries that are gone before the first lookup, so the texts must not depend on
// this buffer.
void load_bytes(const std::vector<uint8_t>& file)
{
    load_language_data(file.data(), file.size());
}

// The programs open "languages/..." relative to their working folder.
class LanguageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(getcwd(saved_folder, sizeof saved_folder), nullptr);
        // The real language files are found from this folder.
        ASSERT_EQ(chdir(KMR_BIN_DIR), 0);
    }
    void TearDown() override
    {
        free_language();
        // The working folder is left before the temporary folders are deleted, so the process does
        // not stay in a removed one.
        EXPECT_EQ(chdir(saved_folder), 0);
        for (const std::string& folder : made_folders)
            std::filesystem::remove_all(folder);
    }
    // Works in a fresh folder holding languages/ and, when given, one file.
    void use_folder_with(const char* file_name, const std::vector<uint8_t>& bytes)
    {
        std::string folder = (std::filesystem::temp_directory_path() / "kmr-language-XXXXXX").string();
        // mkdtemp replaces the six X characters inside the string, so folder holds the real name
        // afterwards.
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        // Noted at once, so that the folder is removed even if a later assertion ends this helper.
        made_folders.push_back(folder);
        ASSERT_EQ(chdir(folder.c_str()), 0);
        std::filesystem::create_directory("languages");
        if (file_name) {
            std::string path = std::string("languages/") + file_name;
            FILE* f = fopen(path.c_str(), "wb");
            ASSERT_NE(f, nullptr);
            // With no bytes the file is still created, but empty; a null file name creates no
            // file.
            if (!bytes.empty())
                fwrite(bytes.data(), 1, bytes.size(), f);
            fclose(f);
        }
    }
    char saved_folder[4096];
    std::vector<std::string> made_folders;
};

std::string letters()
{
    // Exactly four characters are taken, so no closing zero is needed behind them.
    return std::string(yes_no_letters, 4);
}

// Makes an argument that prints long, to test the space a text needs. Texts rotate through static
// strings, so those of one call stay apart and remain alive after the return. The unsigned value
// is the largest of 32 bits, with ten digits, and the width applies to texts only.
LanguageArg sample_arg(LanguageArgType type, int width)
{
    static std::string texts[LANGUAGE_MAX_ARGS];
    static int next = 0;
    switch (type) {
    case ARG_TEXT: {
        std::string& t = texts[next++ % LANGUAGE_MAX_ARGS];
        t.assign(width, 'W');
        return t.c_str();
    }
    case ARG_INT: return -7;
    case ARG_UNSIGNED: return 4294967295u;
    default: return {};
    }
}

} // namespace

TEST_F(LanguageTest, EveryLanguageFileFormatsEveryUsedText)
{
    for (int index = 0; index < LANGUAGE_COUNT; index++) {
        SCOPED_TRACE(LANGUAGE_CODES[index]);
        load_language(index);
        for (const LanguageTextUse& use : LANGUAGE_TEXT_USES) {
            LanguageArg args[LANGUAGE_MAX_ARGS];
            for (int i = 0; i < LANGUAGE_MAX_ARGS; i++)
                args[i] = sample_arg(use.types[i], use.widths[i]);
            const char* text = get_language_string(use.number, args[0], args[1], args[2]);
            // An empty result means that the formatter refused the text, and a percent sign left
            // over means a conversion it did not carry out.
            EXPECT_GT(strlen(text), 0u) << "text " << use.number;
            EXPECT_LE(strlen(text), use.limit) << "text " << use.number;
            EXPECT_EQ(strchr(text, '%'), nullptr) << "text " << use.number << ": " << text;
        }
        EXPECT_STREQ(get_language_string(8), ""); // unused numbers carry kind 0
        // The answer letters must be the first four characters of text 93 in the same language.
        EXPECT_EQ(letters(), std::string(get_language_string(93), 4));
    }
}

TEST_F(LanguageTest, EnglishAndGermanTextsFormatTheirArguments)
{
    load_language(0);
    EXPECT_STREQ(get_language_string(2, "Alice", "Bob"), "Alice killed Bob");
    EXPECT_STREQ(get_language_string(23, 255, 0, 7), "Fog colour set to 255 0 7 (red green blue).");
    EXPECT_STREQ(get_language_string(42, "island", 10), "Map changes to island in 10 seconds.");
    EXPECT_STREQ(get_language_string(52, 3, "10.0.0.2"), "Player 3 connected from 10.0.0.2.");
    EXPECT_STREQ(get_language_string(73, 16777343u),
                 "Public address: 16777343 (start the client with this number).");
    EXPECT_EQ(letters(), "YyNn");
    load_language(1);
    // The hex escape ends before the t, which is no hex digit, so it stands for a single byte.
    EXPECT_STREQ(get_language_string(2, "Alice", "Bob"), "Alice t\xF6tete Bob"); // Windows-1252
    EXPECT_EQ(letters(), "JjNn");
}

TEST_F(LanguageTest, FormatterRefusesFormatsThatDoNotFitTheirNumber)
{
    // The conversions in a format must agree with its kind in number and type, or the result is
    // empty: kind 3 with a single %s is refused, and so is kind 2 with two. The argument itself is
    // treated more freely. A 7 given for %s prints as 7, a name given for %d prints as the name,
    // and missing arguments print as 0 or as nothing.
    struct Case { const char* what; Entry entry; LanguageArg a, b, c; const char* expected; } cases[] = {
        {"matching", {2, 3, "%s killed %s"}, "A", "B", {}, "A killed B"},
        {"int where a text goes", {2, 3, "%d killed %s"}, "A", "B", {}, ""},
        {"too few conversions", {2, 3, "%s killed"}, "A", "B", {}, ""},
        {"kind gives another count", {2, 2, "%s killed %s"}, "A", "B", {}, ""},
        {"kind 0", {6, 0, "Say:"}, {}, {}, {}, ""},
        {"kind 10", {6, 10, "Say:"}, {}, {}, {}, ""},
        {"%n", {5, 2, "%s%n"}, "A", {}, {}, ""},
        {"width from an argument", {45, 4, "%*d"}, 3, {}, {}, ""},
        {"precision from an argument", {5, 2, "%.*s"}, "A", {}, {}, ""},
        {"positional", {2, 3, "%2$s %1$s"}, "A", "B", {}, ""},
        {"length modifier", {45, 4, "%ld"}, 3, {}, {}, ""},
        {"lone percent at the end", {6, 1, "100%"}, {}, {}, {}, ""},
        {"unsigned conversion for an int", {45, 4, "%u"}, 3, {}, {}, ""},
        {"flag a text takes not", {5, 2, "%05s"}, "A", {}, {}, ""},
        {"unused number, plain text", {8, 1, "plain"}, {}, {}, {}, "plain"},
        {"flags, width, precision", {23, 6, "%03d|%-3d|%+d%%"}, 1, 2, 3, "001|2  |+3%"},
        {"precision cuts a text", {5, 2, "[%.3s]"}, "abcdef", {}, {}, "[abc]"},
        {"char", {45, 4, "%c"}, 65, {}, {}, "A"},
        {"hex", {73, 9, "%#x"}, 255u, {}, {}, "0xff"},
        // The client names a player by slot or name from its own view of his team.
        {"slot for a name", {40, 2, "%s was kicked."}, 7, {}, {}, "7 was kicked."},
        {"name for a slot", {54, 4, "Player #%d was banned."}, "Bob", {}, {}, "Player #Bob was banned."},
        {"missing arguments", {52, 7, "%d from [%s]"}, {}, {}, {}, "0 from []"},
        {"kind 1 ignores arguments", {27, 1, "Admin."}, "Bob", {}, {}, "Admin."},
    };
    for (const Case& c : cases) {
        // Each case gets its own file, whose 99 records reach past the highest number used in the
        // table.
        load_bytes(build_language({c.entry}, 99));
        EXPECT_STREQ(get_language_string(c.entry.n, c.a, c.b, c.c), c.expected) << c.what;
    }
}

TEST_F(LanguageTest, EntriesAndFormatsOutsideTheFileGiveTheEmptyText)
{
    std::vector<uint8_t> file = build_language({{2, 3, "%s killed %s"}}, 3);
    load_bytes(file);
    EXPECT_STREQ(get_language_string(2, "A", "B"), "A killed B");
    // Record 3 would lie at bytes 20 to 23, which already belong to the format of text 2, so lying
    // inside the file does not make it an entry.
    EXPECT_STREQ(get_language_string(3), "");    // entry past the table, inside the formats
    EXPECT_STREQ(get_language_string(50), "");   // entry past the end of the file
    EXPECT_STREQ(get_language_string(-1), "");

    std::vector<uint8_t> past = file;
    // Record 2 starts at byte 16. With its two low bytes at 0xFF the offset becomes 65535 in a
    // file of 33 bytes.
    past[8 + 8] = 0xFF; // offset of text 2 far past the end
    past[8 + 9] = 0xFF;
    load_bytes(past);
    EXPECT_STREQ(get_language_string(2, "A", "B"), "");

    std::vector<uint8_t> unterminated = file;
    unterminated.resize(unterminated.size() - 1); // the last format loses its NUL
    load_bytes(unterminated);
    EXPECT_STREQ(get_language_string(2, "A", "B"), "");

    // The magic alone is right, but there is no room for a record.
    load_bytes(std::vector<uint8_t>{'S', 'T', 'R', '0'});
    EXPECT_STREQ(get_language_string(0), "");
}

TEST_F(LanguageTest, ResultIsCutAt255Characters)
{
    std::string long_name(200, 'n');
    // The two names would give 200 + 8 + 200 = 408 characters. The huge width and precision show
    // that the limit also holds for padding and leading zeros, not just for long input.
    struct Case { Entry entry; LanguageArg a, b; } cases[] = {
        {{6, 1, std::string(300, 'x')}, {}, {}},
        {{2, 3, "%s killed %s"}, long_name.c_str(), long_name.c_str()},
        {{5, 2, "%999999s"}, "x", {}},
        {{45, 4, "%.999999d"}, 5, {}},
    };
    for (const Case& c : cases) {
        load_bytes(build_language({c.entry}, 99));
        EXPECT_EQ(strlen(get_language_string(c.entry.n, c.a, c.b)), 255u) << c.entry.format.substr(0, 20);
    }
}

TEST_F(LanguageTest, YesNoLettersComeFromText93)
{
    // The letters start as YyNn and are replaced place by place, so "Oo" changes the first two and
    // anything after the fourth is ignored.
    struct Case { const char* text93; const char* expected; } cases[] = {
        {"JjNn", "JjNn"},
        {"Oo", "OoNn"}, // missing places keep the defaults
        {"OoNnXX", "OoNn"},
    };
    for (const Case& c : cases) {
        load_bytes(build_language({{93, 1, c.text93}}, 99));
        EXPECT_EQ(letters(), c.expected);
    }
    // Loading other letters first proves that a file without text 93 brings the defaults back
    // instead of keeping the old ones.
    load_bytes(build_language({{93, 1, "JjNn"}}, 99));
    load_bytes(build_language({}, 10)); // no text 93 in the file
    EXPECT_EQ(letters(), "YyNn");
}

TEST_F(LanguageTest, UnusableFilesLeaveEveryTextEmptyAndAreNamed)
{
    std::vector<uint8_t> good = build_language({{93, 1, "JjNn"}, {6, 1, "Say:"}}, 99);
    std::vector<uint8_t> bad_magic = good;
    bad_magic[3] = '1';
    struct Case { const char* what; const char* file; std::vector<uint8_t> bytes; const char* printed; const char* said; } cases[] = {
        {"missing file", nullptr, {}, "File not found.\n", "languages/KmrLang-DE.bin: the language file cannot be read (No such file or directory)\n"},
        {"bad magic", "KmrLang-DE.bin", bad_magic, "", "languages/KmrLang-DE.bin: the language file is damaged\n"},
        {"empty file", "KmrLang-DE.bin", {}, "", "languages/KmrLang-DE.bin: the language file is damaged\n"},
    };
    for (const Case& c : cases) {
        // A good file is loaded before each bad one, so a text or letter left over from it would
        // show up below.
        load_bytes(good);
        use_folder_with(c.file, c.bytes);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        load_language(1);
        // The error stream names the file and the cause; a missing file also prints a line to
        // standard output.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said) << c.what;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed) << c.what;
        EXPECT_STREQ(get_language_string(6), "") << c.what;
        EXPECT_EQ(letters(), "YyNn") << c.what;
    }
    // The same bytes load from a file with this name, so the failures above come from the contents
    // or the absence of the file.
    use_folder_with("KmrLang-DE.bin", good);
    load_language(1);
    EXPECT_STREQ(get_language_string(6), "Say:");
    EXPECT_EQ(letters(), "JjNn");
    free_language();
    EXPECT_STREQ(get_language_string(6), "");
}

TEST_F(LanguageTest, ANumberOutsideTheLanguagesFallsBackToEnglishAndSaysSo)
{
    // Only the English file exists here, so a text that is found must come from the fallback.
    use_folder_with("KmrLang-EN.bin", build_language({{6, 1, "Say:"}}, 99));
    // The languages are numbered 0 to 5, so 6 is the first number past the end and -1 the first
    // before the start.
    for (int index : {6, 7, 255, -1}) {
        testing::internal::CaptureStderr();
        load_language(index);
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said, "Language " + std::to_string(index) +
                            " does not exist (0 EN, 1 DE, 2 FR, 3 BR_PT, 4 ES, 5 IT); language 0 (EN) is used\n");
        EXPECT_STREQ(get_language_string(6), "Say:") << index;
    }
}
