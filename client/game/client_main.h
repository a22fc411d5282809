#pragma once
#include <cstdint>

#include "engine/platform/window.h"

// The client program's shell: start-up in a fixed order, the window
// procedure, the fatal exit.

// Processor features: bit 0 floating-point unit, bit 4 time-stamp counter.
extern uint32_t cpu_features;

// Exit statuses besides a normal close (0), a start-up failure (-1) and
// EXIT_FATAL (fatal_exit.h).
constexpr int EXIT_DEVICES = 2; // window, drawing or input could not be set up

// The program: argv[1] is the one argument (the server address). Returns -1
// when the processor check, the program path or init_client fails,
// EXIT_DEVICES when a device cannot be set up, else quit_code.
int client_main(int argc, char** argv);

// The client's handling of the window's events.
void window_proc(const WindowEvent& event);

// Releases what the devices hold, in reverse order of their start.
void release_devices();

// The program's argument as the command line gives it: argv[1] with an
// opening double quote removed, or null when there is none.
const char* get_client_argument(int argc, char** argv);

uint32_t get_cpu_features();
