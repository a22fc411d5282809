#pragma once
#include <cstddef>

// Small services of the operating system that both programs use.

// The folder of the running program, without a trailing '/'. 0, or -1 when
// it cannot be found or does not fit size bytes.
int get_program_folder(char* out, size_t size);

// Makes the program's folder the working folder. 0, or -1.
int enter_program_folder();

// Sleeps without spinning.
void sleep_milliseconds(int milliseconds);
