#include "server/address_list.h"
#include "tests/server/server_harness.h"

#include <enet/enet.h>
#include <sys/stat.h>

#include <string>

namespace {

using AddressListTest = ServerHarnessTest;

std::string read_all(const char* name)
{
    std::string text;
    FILE* file = fopen(name, "r");
    if (!file)
        return text;
    int c;
    while ((c = fgetc(file)) != EOF)
        text.push_back((char)c);
    fclose(file);
    return text;
}

} // namespace

TEST_F(AddressListTest, FirstWordOfEachLineIsCompared)
{
    EXPECT_EQ(is_address_listed("banlist.txt", "127.0.0.9"), 0); // no file
    const struct {
        const char* text;
        int listed;
    } cases[] = {
        {"127.0.0.9", 1},
        {"127.0.0.9\t# name\n", 1},
        {"  127.0.0.9   \r\n", 1},
        {"#127.0.0.9\n# 127.0.0.9\n", 0},
        {"127.0.0.90\n127.0.0.\n27.0.0.9\n", 0},
        {"\n\n\t\n127.0.0.1\n127.0.0.9 more words\n", 1},
    };
    for (const auto& c : cases) {
        write_text_file("banlist.txt", c.text);
        EXPECT_EQ(is_address_listed("banlist.txt", "127.0.0.9"), c.listed) << c.text;
    }
    // A line longer than a piece of 63 characters is read as several pieces.
    write_text_file("banlist.txt", (std::string(63, 'x') + "127.0.0.9\n").c_str());
    EXPECT_EQ(is_address_listed("banlist.txt", "127.0.0.9"), 1);
}

// An appended entry stands on its own line; a name cannot add another.
TEST_F(AddressListTest, AppendedEntriesCannotForgeLines)
{
    write_text_file("banlist.txt", "10.0.0.1\t# old");
    ENetAddress address;
    enet_address_set_host(&address, "127.0.0.7");
    EXPECT_EQ(append_address_list_entry("banlist.txt", address.host, "x\n127.0.0.9"), 0);
    EXPECT_EQ(read_all("banlist.txt"), "10.0.0.1\t# old\n127.0.0.7\t# x?127.0.0.9");
    EXPECT_EQ(is_address_listed("banlist.txt", "127.0.0.7"), 1);
    EXPECT_EQ(is_address_listed("banlist.txt", "127.0.0.9"), 0);
    char dotted[DOTTED_ADDRESS_SIZE];
    format_dotted_address(address.host, dotted);
    EXPECT_STREQ(dotted, "127.0.0.7");
}

// A list that is there but cannot be read lifts its entries: that is said
// each time it is read, and a missing list says nothing.
TEST_F(AddressListTest, AListThatCannotBeReadIsNamed)
{
    testing::internal::CaptureStderr();
    EXPECT_EQ(is_address_listed("banlist.txt", "127.0.0.9"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_EQ(mkdir("banlist.txt", 0755), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(is_address_listed("banlist.txt", "127.0.0.9"), 0);
    EXPECT_EQ(is_address_listed("banlist.txt", "127.0.0.9"), 0);
    std::string said = testing::internal::GetCapturedStderr();
    const std::string line = "banlist.txt cannot be read (Is a directory); its entries are not applied\n";
    EXPECT_EQ(said, line + line);
}

TEST_F(AddressListTest, TheNameCommentIsUtf8)
{
    ENetAddress address;
    enet_address_set_host(&address, "127.0.0.7");
    EXPECT_EQ(append_address_list_entry("adminlist.txt", address.host, "J\xFCrgen\x80"), 0);
    EXPECT_EQ(read_all("adminlist.txt"), "\n127.0.0.7\t# J\xC3\xBCrgen\xE2\x82\xAC");
}
