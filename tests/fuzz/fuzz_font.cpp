// fuzz-libs: client_lib asset_writers
// Font files: the raw input, and a valid font with the input's patches
// applied to its header and metrics, so the checks past the first ones are
// reached too. Whatever loads is measured and drawn.
#include <cstdint>
#include <cstring>
#include <vector>

#include "client/presentation/fonts.h"
#include "tests/support/font_fixture.h"

namespace {

void use_font(const std::vector<uint8_t>& file)
{
    static uint32_t pixels[64 * 32];
    Font font;
    init_font(&font_renderer, &font, nullptr);
    if (load_font_data(&font, file.data(), file.size())) {
        Surface surface = {pixels, 64 * 4, 64, 32};
        select_font(&font);
        static const char text[] = "Kelmora \x80\xE9\xFF wins!";
        draw_text(&font_renderer, &surface, -7, 20, text);
        draw_text(&font_renderer, &surface, 40, -3, text);
        (void)text_width(&font, text);
        font_renderer.current_font = nullptr;
    }
    release_font(&font);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    use_font(std::vector<uint8_t>(data, data + size));

    static const std::vector<uint8_t> base = make_fixture_font_file();
    std::vector<uint8_t> patched = base;
    const size_t metrics = patched.size() - FONT_METRICS_SIZE;
    // Each 5-byte record: a field selector and a 32-bit value.
    for (size_t i = 0; i + 5 <= size; i += 5) {
        uint32_t value;
        memcpy(&value, data + i + 1, 4);
        size_t at;
        uint8_t field = data[i];
        if (field < 64)
            at = (field % 13) * 4 + 2; // the file and info headers
        else if (field < 128)
            at = metrics + 56 + (size_t(field - 64) * 37 % 224) * 12 + 4 * (field % 3); // glyph widths
        else
            at = metrics + (field % 14) * 4;
        if (at + 4 <= patched.size())
            memcpy(&patched[at], &value, 4);
    }
    if (size % 7 == 3)
        patched.resize(patched.size() - size % 101);
    use_font(patched);
    return 0;
}
