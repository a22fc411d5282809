#pragma once
// Numbers typed in commands, at the console and in chat.
#include <cstdint>

// Reads the number that text starts with (leading blanks skipped), written
// as C writes integers: an optional sign, then decimal, octal with a
// leading 0 or hexadecimal with 0x. 1 with *number set when one stands
// there and fits an int32_t; 0 otherwise, so no huge number wraps round
// into a small one.
int read_command_number(const char* text, int32_t* number);
