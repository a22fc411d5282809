#pragma once
#include <cstddef>
#include <cstdint>

// Larger pictures are refused before anything is decoded.
constexpr int PNG_SIZE_LIMIT = 4096;

// Decodes a PNG file held in memory (length bytes, never read past) into a
// width x height picture of 0xAARRGGBB pixels, rows from the top, pitch bytes
// apart (alpha 255 where the file has none). A file of another size fills the
// part both share and leaves the rest 0. Returns 0, or -1 when the file is
// not a readable PNG (the picture may then hold part of an image).
int decode_png(const void* data, size_t length, uint32_t* picture, int pitch, int width, int height);
