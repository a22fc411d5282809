/*
 * Reads a number with strtoll in base 0 and checks its range before narrowing it to int32_t.
 */
#include "server/command_numbers.h"

#include <cerrno>
#include <cstdlib>

int read_command_number(const char* text, int32_t* number)
{
    char* end = nullptr;
    errno = 0;
    long long value = strtoll(text, &end, 0);
    if (end == text || errno == ERANGE || value < INT32_MIN || value > INT32_MAX)
        return 0;
    *number = (int32_t)value;
    return 1;
}
