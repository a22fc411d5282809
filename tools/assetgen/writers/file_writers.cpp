/*
 * Encodes pixels, sound samples and glyph sheets as complete PNG, BMP, WAV and font files in
 * memory, leaving it to the caller to save them. Small helpers append integers byte by byte, low
 * byte first for BMP, WAV and font files and high byte first for PNG. encode_png only lays out
 * scan lines and hands them to encode_png_parts, which compresses them and adds the chunks. The
 * BMP and font writers share one info header.
 */
#include "tools/assetgen/writers/file_writers.h"

#include <zlib.h>

#include <cstring>

namespace {

void put_u16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(v & 255);
    out.push_back((v >> 8) & 255);
}

// Low half first, so 0x11223344 is written as 44 33 22 11.
void put_u32(std::vector<uint8_t>& out, uint32_t v)
{
    put_u16(out, v & 0xFFFF);
    put_u16(out, v >> 16);
}

// The terminating zero is not written, so a four-letter tag takes exactly four bytes.
void put_tag(std::vector<uint8_t>& out, const char* tag)
{
    for (const char* p = tag; *p; ++p)
        out.push_back(static_cast<uint8_t>(*p));
}

void put_u32_be(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back((v >> 24) & 255);
    out.push_back((v >> 16) & 255);
    out.push_back((v >> 8) & 255);
    out.push_back(v & 255);
}

// The type must have four characters. The length counts the data alone, while the checksum covers
// type and data, so start is taken after the length is written. Empty data is valid and gives
// length 0, as for IEND.
void put_chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data)
{
    put_u32_be(out, static_cast<uint32_t>(data.size()));
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    uLong crc = crc32(0, out.data() + start, static_cast<uInt>(out.size() - start));
    put_u32_be(out, static_cast<uint32_t>(crc));
}

// The 40-byte bitmap info header.
void put_info_header(std::vector<uint8_t>& out, int width, int height, int bits, uint32_t image_size,
                     uint32_t colours)
{
    put_u32(out, 40);
    put_u32(out, static_cast<uint32_t>(width));
    put_u32(out, static_cast<uint32_t>(height));
    put_u16(out, 1);
    put_u16(out, static_cast<uint32_t>(bits));
    put_u32(out, 0); // no compression
    put_u32(out, image_size);
    put_u32(out, 2835); // 72 dots per inch
    put_u32(out, 2835);
    put_u32(out, colours);
    put_u32(out, 0);
}

} // namespace

std::vector<uint8_t> encode_png_parts(const PngParts& parts)
{
    // compressBound gives the worst-case size for the buffer; compress2 then replaces packed_size
    // with the real size, and the resize cuts off the unused tail.
    uLongf packed_size = compressBound(static_cast<uLong>(parts.scan_lines.size()));
    std::vector<uint8_t> packed(packed_size);
    compress2(packed.data(), &packed_size, parts.scan_lines.data(), static_cast<uLong>(parts.scan_lines.size()), 9);
    packed.resize(packed_size);

    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> out(signature, signature + 8);
    std::vector<uint8_t> header;
    put_u32_be(header, parts.width);
    put_u32_be(header, parts.height);
    header.push_back(parts.bit_depth);
    header.push_back(parts.color_type);
    header.push_back(0); // deflate
    header.push_back(0); // adaptive filters
    header.push_back(parts.interlace);
    put_chunk(out, "IHDR", header);
    // PNG requires the palette before the transparency and both before the image data, so this
    // order must stay. An empty vector means no chunk at all.
    if (!parts.palette.empty())
        put_chunk(out, "PLTE", parts.palette);
    if (!parts.transparency.empty())
        put_chunk(out, "tRNS", parts.transparency);
    put_chunk(out, "IDAT", packed);
    put_chunk(out, "IEND", {});
    return out;
}

std::vector<uint8_t> encode_png(const uint32_t* pixels, int width, int height)
{
    PngParts parts;
    parts.width = static_cast<uint32_t>(width);
    parts.height = static_cast<uint32_t>(height);
    // Each line takes one filter byte and four bytes per pixel: 9 bytes for a width of 2.
    parts.scan_lines.reserve(size_t(height) * (size_t(width) * 4 + 1));
    for (int y = 0; y < height; ++y) {
        parts.scan_lines.push_back(0); // no filter
        for (int x = 0; x < width; ++x) {
            // PNG wants red, green, blue, alpha: 0x80FF2010 becomes FF 20 10 80.
            uint32_t p = pixels[size_t(y) * width + x];
            parts.scan_lines.push_back((p >> 16) & 255);
            parts.scan_lines.push_back((p >> 8) & 255);
            parts.scan_lines.push_back(p & 255);
            parts.scan_lines.push_back(p >> 24);
        }
    }
    return encode_png_parts(parts);
}

std::vector<uint8_t> encode_bmp(const uint32_t* pixels, int width, int height)
{
    // BMP rows are padded to a multiple of four bytes: width 5 needs 15 bytes and gets 16.
    const size_t stride = (size_t(width) * 3 + 3) & ~size_t(3);
    const uint32_t image_size = static_cast<uint32_t>(stride * height);
    std::vector<uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    // 54 is the 14-byte file header plus the 40-byte info header, and so also the offset of the
    // pixels.
    put_u32(out, 54 + image_size);
    put_u32(out, 0);
    put_u32(out, 54);
    put_info_header(out, width, height, 24, image_size, 0);
    // A positive height in the header means the bottom row is stored first, so the rows are walked
    // backwards.
    for (int y = height - 1; y >= 0; --y) {
        size_t start = out.size();
        for (int x = 0; x < width; ++x) {
            uint32_t p = pixels[size_t(y) * width + x];
            out.push_back(p & 255);
            out.push_back((p >> 8) & 255);
            out.push_back((p >> 16) & 255);
        }
        // Fills the row with zeros up to the stride; start marks where this row began.
        out.resize(start + stride, 0);
    }
    return out;
}

std::vector<uint8_t> encode_wav(const int16_t* samples, size_t count, int rate)
{
    const uint32_t data_size = static_cast<uint32_t>(count * 2);
    std::vector<uint8_t> out;
    put_tag(out, "RIFF");
    // The RIFF size leaves out its own first 8 bytes: 44 header bytes minus 8 is 36, plus the
    // samples.
    put_u32(out, 36 + data_size);
    put_tag(out, "WAVEfmt ");
    put_u32(out, 16);
    put_u16(out, 1); // PCM
    put_u16(out, 1); // mono
    put_u32(out, static_cast<uint32_t>(rate));
    // Bytes per second: one channel of two bytes per sample, so 22050 Hz gives 44100.
    put_u32(out, static_cast<uint32_t>(rate) * 2);
    put_u16(out, 2);
    put_u16(out, 16);
    put_tag(out, "data");
    put_u32(out, data_size);
    // The cast keeps the two's complement bits, so -2 is written as FE FF.
    for (size_t i = 0; i < count; ++i)
        put_u16(out, static_cast<uint16_t>(samples[i]));
    return out;
}

std::vector<uint8_t> encode_font_file(const FontSheet& font)
{
    const size_t stride = (size_t(font.width) + 3) & ~size_t(3);
    const uint32_t image_size = static_cast<uint32_t>(stride * font.height);
    // File header, info header and 256 colours of four bytes: 14 + 40 + 1024 = 1078.
    const uint32_t pixel_offset = 14 + 40 + 256 * 4;
    const uint32_t metrics_offset = pixel_offset + image_size;
    std::vector<uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    put_u32(out, metrics_offset);
    put_u16(out, 0x4444);
    put_u16(out, 0x4646);
    put_u32(out, pixel_offset);
    put_info_header(out, font.width, font.height, 8, image_size, 256);
    // Colours 0 and 1 are the background and glyph indices of the sheet. The resize then zeroes
    // the other 254 entries and ends exactly at pixel_offset.
    put_u32(out, 0x000000);
    put_u32(out, font.glyph_color & 0xFFFFFF);
    out.resize(pixel_offset, 0);
    for (int y = font.height - 1; y >= 0; --y) {
        size_t start = out.size();
        // Copies one row of indices unchanged; the sheet must hold at least width * height of
        // them.
        out.insert(out.end(), font.indices.begin() + size_t(y) * font.width,
                   font.indices.begin() + size_t(y + 1) * font.width);
        out.resize(start + stride, 0);
    }
    // The metrics are copied as they lie in memory, so a change to the layout of TextMetrics
    // changes the file format. The widths after them are written field by field, 12 bytes per
    // character.
    const uint8_t* metrics = reinterpret_cast<const uint8_t*>(&font.metrics);
    out.insert(out.end(), metrics, metrics + sizeof font.metrics);
    for (const AbcWidth& abc : font.abc) {
        put_u32(out, static_cast<uint32_t>(abc.a));
        put_u32(out, abc.b);
        put_u32(out, static_cast<uint32_t>(abc.c));
    }
    out.insert(out.end(), font.log_font, font.log_font + FONT_LOG_FONT_SIZE);
    return out;
}
