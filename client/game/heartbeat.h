#pragma once
#include "shared/thread_start.h"

#include <cstddef>

// While the client is past name entry it reports itself to the heartbeat
// service: at most once a minute of game time a worker thread fetches the
// service's "/heartbeat" document and checks that it is a JSON object with a
// string member "status". Problems go to standard error only.

constexpr size_t HEARTBEAT_BUFFER_SIZE = 1048576;
constexpr long HEARTBEAT_TIMEOUT_SECONDS = 10;

struct ResponseBuffer {
    char* data;
    int used;
};

// Starts libcurl once, on the main thread, before any worker; the end waits
// for no worker but leaves libcurl alone while one still runs.
void init_heartbeat();
void end_heartbeat();

// Starts the workers; tests put one in place that fails.
extern ThreadStarter heartbeat_starter;

// The URL every request uses (the build's heartbeat address by default).
const char* get_heartbeat_url();
void set_heartbeat_url(const char* url);

// Every frame from the loading screen on: starts a worker when the time has
// come and no earlier one still runs.
void schedule_heartbeat();

// Starts a worker at once; false when one is still running or the system
// would not start one (said on standard error; the running flag is clear
// again, so the next due time tries anew).
bool start_heartbeat();
// 1 while a worker runs.
int is_heartbeat_running();

// The worker's body, and its two steps.
void heartbeat_thread();
char* request_heartbeat();
size_t collect_response(char* data, size_t size, size_t count, void* buffer);
