// fuzz-libs: engine_client asset_writers
// PNG pictures: the raw input, and a well-formed file whose header fields,
// palette and scan lines come from the input, so libpng gets past its
// checksums and decodes every kind of image.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/render/png_decode.h"
#include "tools/assetgen/writers/file_writers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static uint32_t picture[40 * 30];
    decode_png(data, size, picture, 40 * 4, 40, 30);
    if (size < 8)
        return 0;
    static const uint8_t depths[] = {1, 2, 4, 8, 16};
    static const uint8_t types[] = {0, 2, 3, 4, 6};
    PngParts parts;
    parts.width = 1 + data[0] % 64;
    parts.height = 1 + data[1] % 64;
    parts.bit_depth = depths[data[2] % 5];
    parts.color_type = types[data[3] % 5];
    parts.interlace = data[4] & 1;
    size_t palette = data[5] % 4 == 0 ? 0 : size_t(data[5] % 64) * 3;
    size_t alpha = data[6] % 3 == 0 ? 0 : data[6] % 32;
    size_t at = 8;
    auto take = [&](std::vector<uint8_t>& out, size_t n) {
        n = std::min(n, size - at);
        out.assign(data + at, data + at + n);
        at += n;
    };
    take(parts.palette, palette);
    take(parts.transparency, alpha);
    take(parts.scan_lines, size - at);
    std::vector<uint8_t> file = encode_png_parts(parts);
    decode_png(file.data(), file.size(), picture, 40 * 4, 40, 30);
    decode_png(file.data(), file.size(), picture, 40 * 4, 1 + data[7] % 40, 1 + data[7] % 30);
    return 0;
}
