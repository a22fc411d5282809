// fuzz-libs: client_lib asset_writers
// BMP icons: the raw input, and a valid icon with the input written over
// its headers; whatever loads is turned, tinted and drawn.
#include <cmath>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "client/presentation/bitmap_blit.h"
#include "engine/platform/bitmap_file.h"
#include "tools/assetgen/writers/file_writers.h"

namespace {

void use_bitmap(const uint8_t* data, size_t size, float angle)
{
    static uint32_t pixels[48 * 48];
    Bitmap* bitmap = load_bitmap_memory(data, size);
    if (!bitmap)
        return;
    Surface surface = {pixels, 48 * 4, 48, 48};
    blit_bitmap(bitmap, &surface, 24, 24, 1, angle, 0x00FFFF);
    blit_bitmap(bitmap, &surface, -3, 40, 0, 0.0f, 0);
    free_bitmap(bitmap);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    float angle = 0;
    if (size >= 4)
        memcpy(&angle, data, 4);
    use_bitmap(data, size, angle);

    static const std::vector<uint8_t> base = [] {
        std::vector<uint32_t> icon(9 * 7);
        for (size_t i = 0; i < icon.size(); ++i)
            icon[i] = (i % 3) ? 0x808080u * (i % 2) : 0xFF2020;
        return encode_bmp(icon.data(), 9, 7);
    }();
    std::vector<uint8_t> patched = base;
    memcpy(patched.data() + 2, data, std::min(size, size_t(52)));
    patched[0] = 'B';
    patched[1] = 'M';
    use_bitmap(patched.data(), patched.size(), std::isfinite(angle) ? angle : 1.0f);
    return 0;
}
