#pragma once

// The client's way out on a fatal error, and the folder it runs from: both
// used all over the client, so they live below every other client file.

constexpr int PROGRAM_FOLDER_SIZE = 4096;
// The folder of the client's own executable, which init_client makes the
// working folder.
extern char program_folder[PROGRAM_FOLDER_SIZE];

constexpr int EXIT_FATAL = 1; // the status of fatal_exit

// What a fatal exit releases before the process ends (the connection, the
// devices); the entry installs it. Without one nothing is released.
using FatalCleanup = void (*)();
void set_fatal_cleanup(FatalCleanup cleanup);

// Shows message (unless null) in a box captioned "ERROR", runs the cleanup
// and ends the process with EXIT_FATAL.
[[noreturn]] void fatal_exit(const char* message);
