#include "engine/platform/message_box.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "engine/platform/code_page.h"
#include "engine/platform/platform_internal.h"

namespace {

volatile sig_atomic_t stop_status = 1;
// SDL shows an X11 box from a child process that the showing thread forks;
// the children of that thread are listed here while a box waits.
char box_children_path[64];

// Only async-signal-safe calls: the box's process must not outlive the
// program, or its window would stay up with nobody behind it.
void end_on_stop_signal(int)
{
    int fd = open(box_children_path, O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        char list[256];
        ssize_t length = read(fd, list, sizeof list);
        close(fd);
        pid_t child = 0;
        for (ssize_t i = 0; i < length; i++) {
            if (list[i] >= '0' && list[i] <= '9') {
                child = child * 10 + (list[i] - '0');
            } else if (child > 0) {
                kill(child, SIGKILL);
                child = 0;
            }
        }
        if (child > 0)
            kill(child, SIGKILL);
    }
    _exit(stop_status);
}

} // namespace

void set_message_box_stop_status(int status)
{
    stop_status = status;
}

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
    snprintf(box_children_path, sizeof box_children_path, "/proc/self/task/%d/children", (int)gettid());
    struct sigaction stop, saved_int, saved_term;
    memset(&stop, 0, sizeof stop);
    stop.sa_handler = end_on_stop_signal;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGINT, &stop, &saved_int);
    sigaction(SIGTERM, &stop, &saved_term);
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption, text, owned ? sdl_window : nullptr);
    sigaction(SIGINT, &saved_int, nullptr);
    sigaction(SIGTERM, &saved_term, nullptr);
}
