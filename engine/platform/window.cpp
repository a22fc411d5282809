/*
 * Owns the SDL window that the other platform files reach through sdl_window, null while there is
 * none. create_main_window starts the video subsystem and destroy_main_window ends it, so the two
 * have to be paired. Cursor visibility follows a counter, and center_cursor stores its target so
 * that discard_warp_motion can recognise the motion the jump causes.
 */
#include "engine/platform/window.h"

#include "engine/platform/platform_internal.h"

SDL_Window* sdl_window = nullptr;

namespace {
int cursor_count = 0;
int warp_x = -1, warp_y = -1; // where the last re-centring put the cursor
} // namespace

int create_main_window(int width, int height, int windowed)
{
    if (sdl_window || width <= 0 || height <= 0)
        return 0;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return 0;
    Uint32 flags = SDL_WINDOW_SHOWN;
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    if (!windowed) {
        // Made at the desktop's size, the window covers the screen even where
        // nothing honours the full-screen request (no window manager); the
        // frame is scaled into it (initdirectdraw).
        SDL_DisplayMode desktop;
        if (SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w > 0 && desktop.h > 0) {
            width = desktop.w;
            height = desktop.h;
        }
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP;
        x = y = 0;
    }
    sdl_window = SDL_CreateWindow("Kelmora", x, y, width, height, flags);
    if (!sdl_window) {
        // Undoes the SDL_InitSubSystem above, so a failed call leaves nothing for
        // destroy_main_window to release.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return 0;
    }
    // Each call lowers the counter by one; from 2 it takes three calls to reach -1, where the
    // cursor is hidden.
    while (show_cursor(0) >= 0) {
    }
    return 1;
}

void destroy_main_window()
{
    if (!sdl_window)
        return;
    SDL_DestroyWindow(sdl_window);
    sdl_window = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

int main_window_exists()
{
    return sdl_window != nullptr;
}

int show_cursor(int show)
{
    cursor_count += show ? 1 : -1;
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_ShowCursor(cursor_count >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return cursor_count;
}

void center_cursor()
{
    if (!sdl_window || SDL_GetRelativeMouseMode())
        return;
    int w = 0, h = 0;
    SDL_GetWindowSize(sdl_window, &w, &h);
    warp_x = w / 2;
    warp_y = h / 2;
    SDL_WarpMouseInWindow(sdl_window, warp_x, warp_y);
}

void discard_warp_motion(SDL_Event& event)
{
    // Zeroing the movement makes record_mouse_move add nothing; resetting the target to -1 lets
    // later motion to the same spot count.
    if (event.type == SDL_MOUSEMOTION && event.motion.x == warp_x && event.motion.y == warp_y) {
        event.motion.xrel = 0;
        event.motion.yrel = 0;
        warp_x = warp_y = -1;
    }
}
