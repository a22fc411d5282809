#include "engine/platform/frame_buffer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/platform/message_box.h"
#include "engine/platform/platform_internal.h"

Surface* frame_surface = nullptr;
int frame_locked = 0;

namespace {

constexpr unsigned long DRAW_FAILURE_CODE = 0x80004005UL; // the generic failure of the system's error codes

SDL_Renderer* renderer = nullptr;
SDL_Texture* texture = nullptr;
Surface frame = {nullptr, 0, 0, 0};

void report_failure()
{
    fprintf(stderr, "SDL: %s\n", SDL_GetError());
    char text[64];
    snprintf(text, sizeof text, "initdirectdraw failed: 0x%08lx", DRAW_FAILURE_CODE);
    show_message_box("ERROR", text, 1);
}

} // namespace

int initdirectdraw(int width, int height, int windowed)
{
    (void)windowed; // the window already is windowed or full screen; the frame is the same
    if (renderer || !sdl_window || width <= 0 || height <= 0) {
        report_failure();
        return 0;
    }
    renderer = SDL_CreateRenderer(sdl_window, -1, 0);
    if (!renderer)
        renderer = SDL_CreateRenderer(sdl_window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        report_failure();
        return 0;
    }
    // Scales the frame to the window with its aspect kept (black bars where
    // the shapes differ) and maps the mouse to frame pixels.
    SDL_RenderSetLogicalSize(renderer, width, height);
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    uint32_t* pixels = static_cast<uint32_t*>(calloc(size_t(width) * height, 4));
    if (!texture || !pixels) {
        free(pixels);
        if (texture)
            SDL_DestroyTexture(texture);
        texture = nullptr;
        return -1;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    frame = {pixels, width * 4, width, height};
    frame_surface = &frame;
    return 1;
}

void release_directdraw()
{
    forget_shown_frame();
    frame_locked = 0;
    frame_surface = nullptr;
    free(frame.pixels);
    frame = {nullptr, 0, 0, 0};
    if (texture)
        SDL_DestroyTexture(texture);
    texture = nullptr;
    if (renderer)
        SDL_DestroyRenderer(renderer);
    renderer = nullptr;
}

int lock_frame_buffer(uint32_t** pixels, int* pitch)
{
    if (!frame_surface)
        return 0;
    frame_locked = 1;
    if (pixels)
        *pixels = frame.pixels;
    if (pitch)
        *pitch = frame.pitch;
    return 1;
}

void unlock_frame_buffer()
{
    frame_locked = 0;
}

namespace {
bool draw_frame_to_renderer()
{
    if (!renderer || !texture || !frame.pixels)
        return false;
    SDL_UpdateTexture(texture, nullptr, frame.pixels, frame.pitch);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    return true;
}
} // namespace

namespace {
// A copy of the frame last presented: presenting through the display driver
// costs far more than comparing, and a frame the same as the one on screen
// shows nothing new. The window's events say when the screen lost it.
std::vector<uint32_t> shown_pixels;
bool shown_valid = false;
int presented_frames = 0;

bool is_frame_on_screen()
{
    size_t count = size_t(frame.width) * frame.height;
    if (shown_valid && shown_pixels.size() == count && frame.pitch == frame.width * 4 &&
        memcmp(shown_pixels.data(), frame.pixels, count * 4) == 0)
        return true;
    shown_valid = false;
    if (frame.pitch == frame.width * 4) {
        shown_pixels.assign(frame.pixels, frame.pixels + count);
        shown_valid = true;
    }
    return false;
}
} // namespace

void forget_shown_frame()
{
    shown_valid = false;
}

void present_frame()
{
    if (!renderer || !texture || !frame.pixels || is_frame_on_screen())
        return;
    if (draw_frame_to_renderer()) {
        SDL_RenderPresent(renderer);
        presented_frames++;
    }
}

int get_presented_frame_count()
{
    return presented_frames;
}

int read_back_frame(std::vector<uint32_t>* pixels, int* width, int* height)
{
    if (!draw_frame_to_renderer())
        return 0;
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0 || w <= 0 || h <= 0)
        return 0;
    pixels->assign(size_t(w) * h, 0);
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels->data(), w * 4) != 0)
        return 0;
    for (uint32_t& p : *pixels)
        p &= 0xFFFFFF;
    *width = w;
    *height = h;
    return 1;
}
