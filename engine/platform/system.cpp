/*
 * Finds and enters the running program's folder through /proc/self/exe, and sleeps for a given
 * time.
 */
#include "engine/platform/system.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>

#include <unistd.h>

int get_program_folder(char* out, size_t size)
{
    char path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return -1;
    // readlink writes no terminator; the byte held back in the call above leaves room for it.
    path[length] = '\0';
    char* slash = strrchr(path, '/');
    if (!slash)
        return -1;
    // The root folder keeps its one slash.
    size_t folder_length = slash == path ? 1 : (size_t)(slash - path);
    if (folder_length + 1 > size)
        return -1;
    memcpy(out, path, folder_length);
    out[folder_length] = '\0';
    return 0;
}

int enter_program_folder()
{
    char folder[PATH_MAX];
    if (get_program_folder(folder, sizeof folder) != 0)
        return -1;
    return chdir(folder) == 0 ? 0 : -1;
}

void sleep_milliseconds(int milliseconds)
{
    timespec wait = {milliseconds / 1000, (long)(milliseconds % 1000) * 1000000L};
    // After a signal nanosleep leaves the remaining time in wait, so the loop sleeps only the
    // rest.
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}
