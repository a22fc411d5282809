#include "engine/platform/message_box.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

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
    fprintf(stderr, "%s: %s\n", caption, text);
    fflush(stderr);
    if (message_boxes_suppressed())
        return;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption, text, owned ? sdl_window : nullptr);
}
