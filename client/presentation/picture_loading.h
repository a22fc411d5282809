#pragma once
#include <cstdint>
#include <cstdio>

// Reads a PNG picture from a file the caller opened ("rb") and always
// closes, into a new width x height picture of 0xAARRGGBB pixels (free()).
// On success *picture holds it; a file that cannot be read or decoded, or a
// picture that cannot be allocated, leaves *picture null.
void load_png_file(FILE* file, uint32_t** picture, int width, int height);
