/*
 * Ends the program on a fatal error, running the cleanup handed in through set_fatal_cleanup, if
 * there is one.
 */
#include "client/game/fatal_exit.h"

#include <cstdio>
#include <cstdlib>

#include "engine/platform/frame_buffer.h"
#include "engine/platform/message_box.h"

char program_folder[PROGRAM_FOLDER_SIZE];

namespace {

FatalCleanup fatal_cleanup = nullptr;

} // namespace

void set_fatal_cleanup(FatalCleanup cleanup)
{
    fatal_cleanup = cleanup;
}

void fatal_exit(const char* message)
{
    if (frame_locked)
        unlock_frame_buffer();
    // Shown before the cleanup, which frees the language texts the message may come from.
    if (message)
        show_message_box("ERROR", message, 1);
    if (fatal_cleanup)
        fatal_cleanup();
    fflush(stderr);
    exit(EXIT_FATAL);
}
