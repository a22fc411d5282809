/*
 * Runs a table of texts through read_command_number: leading blanks, a sign, hexadecimal, octal
 * and trailing words are accepted, while values outside 32 bits and texts without digits are
 * refused.
 */
#include "server/command_numbers.h"

#include <gtest/gtest.h>

TEST(CommandNumbers, ReadsCIntegersAndRefusesWhatDoesNotFit)
{
    const struct {
        const char* text;
        int read;
        int32_t number;
    } cases[] = {
        {"3", 1, 3},           {"  0x1f", 1, 31},      {"010", 1, 8},
        {"-1", 1, -1},         {"+7", 1, 7},           {"5 and more", 1, 5},
        {"2147483647", 1, INT32_MAX}, {"-2147483648", 1, INT32_MIN},
        {"2147483648", 0, 0},  {"-2147483649", 0, 0},
        {"4294967299", 0, 0}, // would wrap round to 3
        {"99999999999999999999", 0, 0},
        {"x", 0, 0},           {"", 0, 0},             {" ", 0, 0},
    };
    for (const auto& c : cases) {
        int32_t number = 0;
        EXPECT_EQ(read_command_number(c.text, &number), c.read) << c.text;
        // Refused texts expect 0, the value set before the call.
        EXPECT_EQ(number, c.number) << c.text;
    }
}
