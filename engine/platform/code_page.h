#pragma once
#include <cstddef>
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

// The game's text as UTF-8, for the terminal, the log and the settings
// files: at most size - 1 bytes and a NUL, never a character cut in two.
// The five undefined bytes become '?'. Returns the bytes written.
inline size_t utf8_from_cp1252(char* out, size_t size, const char* text)
{
    if (size == 0)
        return 0;
    size_t n = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        uint32_t code = unicode_from_cp1252(*p);
        if (code == 0)
            code = '?';
        char bytes[3];
        size_t length = 0;
        if (code < 0x80) {
            bytes[length++] = static_cast<char>(code);
        } else if (code < 0x800) {
            bytes[length++] = static_cast<char>(0xC0 | code >> 6);
            bytes[length++] = static_cast<char>(0x80 | (code & 0x3F));
        } else {
            bytes[length++] = static_cast<char>(0xE0 | code >> 12);
            bytes[length++] = static_cast<char>(0x80 | (code >> 6 & 0x3F));
            bytes[length++] = static_cast<char>(0x80 | (code & 0x3F));
        }
        if (n + length >= size)
            break;
        for (size_t i = 0; i < length; ++i)
            out[n++] = bytes[i];
    }
    out[n] = '\0';
    return n;
}

// UTF-8 text (a settings file's) in the game's single-byte form: at most
// max_chars characters and a NUL in out (size > max_chars). A character the
// code page lacks becomes '?'; a byte that starts no valid UTF-8 sequence is
// taken as a code page byte already, so a file written in the old form still
// reads as it was meant.
inline void cp1252_from_utf8(char* out, size_t size, const char* text, size_t max_chars)
{
    if (size == 0)
        return;
    size_t n = 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p && n < max_chars && n + 1 < size) {
        uint32_t code = *p;
        int extra = code >= 0xC2 && code <= 0xDF ? 1 : code >= 0xE0 && code <= 0xEF ? 2 : code >= 0xF0 && code <= 0xF4 ? 3 : 0;
        bool valid = extra > 0;
        for (int i = 1; valid && i <= extra; ++i)
            valid = (p[i] & 0xC0) == 0x80;
        if (!valid) {
            out[n++] = static_cast<char>(*p++);
            continue;
        }
        code &= extra == 1 ? 0x1F : extra == 2 ? 0x0F : 0x07;
        for (int i = 1; i <= extra; ++i)
            code = code << 6 | (p[i] & 0x3F);
        p += extra + 1;
        uint8_t byte = cp1252_from_unicode(code);
        out[n++] = static_cast<char>(byte ? byte : '?');
    }
    out[n] = '\0';
}
