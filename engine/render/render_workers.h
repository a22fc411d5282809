#pragma once
#include <cstdint>
#include <functional>

// The renderer's worker threads. They are made on first use and sleep
// between calls; run_on_workers wakes them, runs job(index) on each of
// count workers (index 0 on the calling thread) and returns only when all
// have finished, so no renderer work is ever running outside the call.

// Makes up to count - 1 sleeping workers; returns how many workers (the
// caller included) a call can use, fewer when threads cannot be made.
int32_t reserve_render_workers(int32_t count);

// count must not exceed what reserve_render_workers returned.
void run_on_workers(int32_t count, const std::function<void(int32_t index)>& job);

// Ends the sleeping workers (also done at exit).
void stop_render_workers();
