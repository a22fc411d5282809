#include "tests/support/client_window.h"

#include <cstdlib>

#include "tests/support/client_folder.h"

int start_client_in_window(ServerProcess* client, const XSession* x, const std::string& config,
                           const std::vector<std::string>& args, bool trace_frames)
{
    if (make_server_folder(client, "client") != 0 || link_client_data(client->folder) != 0)
        return 1;
    if (!config.empty())
        write_server_file(client, "config.ini", config);
    // The environment is the child's from the fork on: set for it alone.
    const char* old_driver = getenv("SDL_VIDEODRIVER");
    const std::string driver = old_driver ? old_driver : "";
    setenv("DISPLAY", get_x_display_name(x).c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("KMR_TRACE_SCREENS", "1", 1);
    // The system's display and message-bus libraries keep blocks of their
    // own for the life of a windowed process; the client's own code is
    // checked for leaks by the headless tests.
    const char* old_asan = getenv("ASAN_OPTIONS");
    const std::string asan = old_asan ? old_asan : "";
    setenv("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=0", 1);
    if (trace_frames)
        setenv("KMR_TRACE_FRAMES", "1", 1);
    int started = start_server_process(client, false, "client", args);
    if (old_driver)
        setenv("SDL_VIDEODRIVER", driver.c_str(), 1);
    else
        unsetenv("SDL_VIDEODRIVER");
    unsetenv("DISPLAY");
    if (old_asan)
        setenv("ASAN_OPTIONS", asan.c_str(), 1);
    else
        unsetenv("ASAN_OPTIONS");
    unsetenv("KMR_TRACE_FRAMES");
    return started;
}

bool wait_for_client_screen(ServerProcess* client, int screen, int timeout_ms, size_t from)
{
    return wait_for_errors(client, "screen " + std::to_string(screen) + "\n", timeout_ms, from) != std::string::npos;
}
