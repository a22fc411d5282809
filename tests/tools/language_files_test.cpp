/*
 * Feeds edited copies of the real English table to build_language_file and checks what comes back.
 * The fixture reads that table for each test and owns one temporary file, which each build
 * overwrites with the table under test. The first test makes one edit per case and judges the
 * returned status alone. The second takes an accepted table further: it inspects the bytes, loads
 * them through the language loader and reads the texts back.
 */
#include "shared/language.h"
#include "tools/assetgen/language_files.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

std::string read_english_table()
{
    // Without KMR_SOURCE_DIR the path is relative to the working directory. A file that cannot be
    // opened gives an empty string, which SetUp turns into a failure.
    const char* source = getenv("KMR_SOURCE_DIR");
    std::ifstream in(std::string(source ? source : ".") + "/data/languages/EN.txt");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The English table with text n's line replaced (an empty line removes it,
// a number missing from the table adds it).
std::string replace_text(const std::string& table, int n, const std::string& line)
{
    std::istringstream in(table);
    std::string out, current;
    // The space after the number keeps the match exact: "5 " does not match a line starting with
    // "50 ".
    std::string prefix = std::to_string(n) + " ";
    bool replaced = false;
    while (std::getline(in, current)) {
        if (current.rfind(prefix, 0) == 0) {
            current = line;
            replaced = true;
        }
        out += current + "\n";
    }
    // A number the table lacks, such as 99, matches no line and is appended here instead.
    if (!replaced)
        out += line + "\n";
    return out;
}

class LanguageFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        english = read_english_table();
        ASSERT_FALSE(english.empty());
        // The process id keeps test processes running side by side from overwriting each other's
        // table.
        path = (std::filesystem::temp_directory_path() / ("kmr-table-" + std::to_string(getpid()) + ".txt")).string();
    }
    void TearDown() override { std::filesystem::remove(path); }
    int build(const std::string& table, std::vector<unsigned char>* file)
    {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before build_language_file opens it.
        std::ofstream(path, std::ios::binary) << table;
        return build_language_file(path, file);
    }
    std::string english;
    std::string path;
};

} // namespace

TEST_F(LanguageFilesTest, RefusesTextsTheProgramsCannotFormatSafely)
{
    // The two kill line cases differ by one x, so they hold the limit from both sides: 96 literal
    // characters pass and 97 fail.
    std::string x96(96, 'x');
    struct Case { const char* what; int n; std::string line; int status; } cases[] = {
        {"unchanged", 6, "6 \"Say to all:\"", 0},
        {"int where a name goes", 2, "2 \"%d killed %s\"", 1},
        {"one conversion too many", 5, "5 \"%s %s\"", 1},
        {"int for the unsigned address", 73, "73 \"%d\"", 1},
        {"%n", 5, "5 \"%s%n\"", 1},
        {"'*'", 45, "45 \"%*d\"", 1},
        {"'$'", 2, "2 \"%2$s %1$s\"", 1},
        {"length modifier", 73, "73 \"%lu\"", 1},
        {"yes/no letters lower first", 93, "93 \"yYnN\"", 1},
        {"yes/no letters too few", 93, "93 \"Yy\"", 1},
        {"yes/no letters not letters", 93, "93 \"Y1N2\"", 1},
        {"yes/no letters accented", 93, "93 \"\xC3\x89\xC3\xA9Nn\"", 1},
        {"kill line of exactly 111", 5, "5 \"%s" + x96 + "\"", 0},
        {"kill line of 112", 5, "5 \"%s" + x96 + "x\"", 1},
        {"width past the chat line", 89, "89 \"%200d\"", 1},
        {"centred text too wide", 64, "64 \"Your clip is empty - reload\"", 1},
        {"ending makes the kill line too long", 1, "1 \" (" + x96 + ")\"", 1},
        {"chat reply past 109", 45, "45 \"%d" + x96 + "xxxxxxxxxxxx\"", 1},
        {"text for an unused number", 8, "8 \"hello\"", 1},
        {"missing text", 98, "", 1},
        {"text given twice", 6, "6 \"a\"\n6 \"b\"", 1},
        {"number past the table", 99, "99 \"x\"", 1},
        {"unknown escape", 6, "6 \"a\\tb\"", 1},
        {"no Windows-1252 byte", 6, "6 \"\xE6\x97\xA5\"", 1},
        {"no closing quote", 6, "6 \"abc", 1},
    };
    // Each case edits a fresh copy of the English table, so a refusal comes from that edit and not
    // from an earlier one.
    for (const Case& c : cases) {
        std::vector<unsigned char> file;
        EXPECT_EQ(build(replace_text(english, c.n, c.line), &file), c.status) << c.what;
    }
}

TEST_F(LanguageFilesTest, WritesTheTextsTheLoaderReads)
{
    std::vector<unsigned char> file;
    // The two UTF-8 bytes of the accented letter must come back as the single Windows-1252 byte
    // E9, and each escape as one character.
    ASSERT_EQ(build(replace_text(english, 6, "6 \"Caf\xC3\xA9 \\\"\\\\\\n\""), &file), 0);
    // An 8-byte header and 4 bytes per text must be present before the indexing below may run,
    // hence ASSERT and not EXPECT.
    ASSERT_GE(file.size(), 8u + 4 * LANGUAGE_TEXT_COUNT);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "STR0");
    EXPECT_EQ(file[4], LANGUAGE_TEXT_COUNT); // the word at 4 holds the entry count
    load_language_data(file.data(), file.size());
    EXPECT_STREQ(get_language_string(6), "Caf\xE9 \"\\\n");
    EXPECT_STREQ(get_language_string(2, "A", "B"), "A killed B");
    for (int n = 0; n < LANGUAGE_TEXT_COUNT; n++) {
        // The last byte of a text's 4-byte entry carries its kind; a number without a registered
        // use must have 0.
        int kind = file[8 + 4 * n + 3];
        const LanguageTextUse* use = find_language_text(n);
        EXPECT_EQ(kind, use ? use->kind : 0) << "text " << n;
    }
    free_language();
}
