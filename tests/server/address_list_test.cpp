#include "server/address_list.h"
#include "tests/server/server_harness.h"

#include <enet/enet.h>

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
