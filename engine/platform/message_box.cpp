#include "engine/platform/message_box.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/platform/code_page.h"
#include "engine/platform/platform_internal.h"

int message_boxes_suppressed()
{
    const char* driver = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : nullptr;
    if (!driver)
        driver = getenv("SDL_VIDEODRIVER");
    if (driver && (strcmp(driver, "dummy") == 0 || strcmp(driver, "offscreen") == 0))
        return 1;
    const char* x11 = getenv("DISPLAY");
    const char* wayland = getenv("WAYLAND_DISPLAY");
    return (!x11 || !*x11) && (!wayland || !*wayland);
}

void show_message_box(const char* caption, const char* text, int owned)
{
    if (!caption)
        caption = "";
    if (!text)
        text = "";
    // The game's texts are code page 1252; the terminal and the box read UTF-8.
    char caption_utf8[256], text_utf8[1024];
    utf8_from_cp1252(caption_utf8, sizeof caption_utf8, caption);
    utf8_from_cp1252(text_utf8, sizeof text_utf8, text);
    caption = caption_utf8;
    text = text_utf8;
    fprintf(stderr, "%s: %s\n", caption, text);
    fflush(stderr);
    if (message_boxes_suppressed())
        return;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption, text, owned ? sdl_window : nullptr);
}
