#pragma once
#include <cstdint>

// The game's text is one byte per character in code page 1252: Latin-1,
// except that 128..159 hold the typographic marks below. Typed characters
// are turned into it, and the bitmap fonts are drawn from it.
constexpr uint16_t CP1252_HIGH[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// The Unicode character of a byte, or 0 for the five bytes the code page
// leaves undefined.
constexpr uint32_t unicode_from_cp1252(uint8_t byte)
{
    return byte >= 0x80 && byte < 0xA0 ? CP1252_HIGH[byte - 0x80] : byte;
}

// The byte of a Unicode character, or 0 when the code page has none.
constexpr uint8_t cp1252_from_unicode(uint32_t code)
{
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF))
        return static_cast<uint8_t>(code);
    for (int i = 0; i < 32; ++i)
        if (CP1252_HIGH[i] != 0 && CP1252_HIGH[i] == code)
            return static_cast<uint8_t>(0x80 + i);
    return 0;
}
