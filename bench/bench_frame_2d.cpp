// bench-libs: client_lib asset_writers test_support
// The cost of showing one 1920 x 1080 frame and of filling a screen with
// text: the engine's 6x8 font and a bitmap font, plus the full-screen scope
// picture. Runs on SDL's dummy video driver unless another one is chosen.
#include <cstdlib>
#include <string>
#include <vector>

#include "client/presentation/fonts.h"
#include "engine/platform/frame_buffer.h"
#include "engine/platform/window.h"
#include "engine/render/draw_2d.h"
#include "engine/render/text_6x8.h"
#include "tests/support/font_fixture.h"

namespace {

constexpr int WIDTH = 1920, HEIGHT = 1080;

std::vector<uint32_t> frame(size_t(WIDTH) * HEIGHT, 0x203040);

// FixedSys 12 from the run folder when it was built, else the test font.
Font* bench_font()
{
    static Font font;
    static bool ready = false;
    if (!ready) {
        const char* bin = getenv("KMR_BIN_DIR");
        std::string path = std::string(bin ? bin : KMR_BIN_DIR) + "/fonts/FixedSys_Bold_12.bmp";
        init_font(&font_renderer, &font, path.c_str());
        if (!font.sheet) {
            std::vector<uint8_t> file = make_fixture_font_file();
            load_font_data(&font, file.data(), file.size());
        }
        ready = true;
    }
    return &font;
}

// One screen of 6x8 text: 135 lines of 320 characters.
void fill_screen_6x8()
{
    static const std::string line = [] {
        std::string s;
        while (s.size() < WIDTH / 6)
            s += "Kelmora 0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz ";
        return s.substr(0, WIDTH / 6);
    }();
    set_draw_target(frame.data(), WIDTH * 4, WIDTH, HEIGHT);
    for (int y = 0; y + 8 <= HEIGHT; y += 8)
        draw_text_6x8(0, y, 0xFFFFFF, line.c_str());
}

// One screen of bitmap-font text, line under line.
void fill_screen_font(Font* font)
{
    static std::string line;
    if (line.empty())
        while (text_width(font, line.c_str()) < WIDTH)
            line += "Kelmora 0123456789 The quick brown fox! ";
    Surface surface = {frame.data(), WIDTH * 4, WIDTH, HEIGHT};
    select_font(font);
    int step = font_height(font) > 0 ? font_height(font) : 10;
    for (int y = 0; y + step <= HEIGHT; y += step)
        draw_text(&font_renderer, &surface, 0, y, line.c_str());
}

void draw_scope()
{
    static std::vector<uint32_t> scope = [] {
        std::vector<uint32_t> p(800 * 600);
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x)
                p[y * 800 + x] = (x - 400) * (x - 400) + (y - 300) * (y - 300) < 280 * 280 ? 0 : 0xFF000000;
        return p;
    }();
    set_draw_target(frame.data(), WIDTH * 4, WIDTH, HEIGHT);
    draw_image(scope.data(), 3200, 800, 600, 400 << 16, 300 << 16, (WIDTH / 2) << 16, (HEIGHT / 2) << 16,
               int(WIDTH * 81.92), int(HEIGHT * 109.23), 0xFFFFFFFF);
}

bool open_frame()
{
    if (!getenv("SDL_VIDEODRIVER"))
        setenv("SDL_VIDEODRIVER", "dummy", 1);
    return create_main_window(WIDTH, HEIGHT, 1) && initdirectdraw(WIDTH, HEIGHT, 1) == 1;
}

// A frame the same as the one on screen is not presented again, so each
// presented frame differs in a pixel.
void present_changed_frame()
{
    static uint32_t count = 0;
    frame_surface->pixels[0] = ++count & 0xFFFFFF;
    present_frame();
}

void close_frame()
{
    release_directdraw();
    destroy_main_window();
}

} // namespace

#if __has_include(<benchmark/benchmark.h>)
#include <benchmark/benchmark.h>

static void BM_PresentFrame1920x1080(benchmark::State& state)
{
    if (!open_frame()) {
        state.SkipWithError("no window");
        return;
    }
    for (auto _ : state)
        present_changed_frame();
    close_frame();
}
BENCHMARK(BM_PresentFrame1920x1080)->Unit(benchmark::kMillisecond);

static void BM_FullScreenText6x8(benchmark::State& state)
{
    for (auto _ : state)
        fill_screen_6x8();
    benchmark::DoNotOptimize(frame.data());
}
BENCHMARK(BM_FullScreenText6x8)->Unit(benchmark::kMillisecond);

static void BM_FullScreenBitmapFont(benchmark::State& state)
{
    Font* font = bench_font();
    for (auto _ : state)
        fill_screen_font(font);
    benchmark::DoNotOptimize(frame.data());
}
BENCHMARK(BM_FullScreenBitmapFont)->Unit(benchmark::kMillisecond);

static void BM_FullScreenScopePicture(benchmark::State& state)
{
    for (auto _ : state)
        draw_scope();
    benchmark::DoNotOptimize(frame.data());
}
BENCHMARK(BM_FullScreenScopePicture)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

#else
#include <chrono>
#include <cstdio>

template <typename F>
static void report(const char* name, F&& body)
{
    const int rounds = 50;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i)
        body();
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    printf("%-32s %8.3f ms\n", name, ms / rounds);
}

int main()
{
    if (open_frame()) {
        report("present 1920x1080", present_changed_frame);
        close_frame();
    }
    report("full screen 6x8 text", fill_screen_6x8);
    Font* font = bench_font();
    report("full screen bitmap font", [font] { fill_screen_font(font); });
    report("full screen scope picture", draw_scope);
    return 0;
}
#endif
