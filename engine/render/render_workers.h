#pragma once
#include <cstdint>
#include <functional>

// The renderer's worker threads. They are made on first use and sleep
// between calls; run_on_workers runs job(index) on each worker of the run
// that reserve_render_workers began (index 0 on the calling thread) and
// returns only when all have finished, so no renderer work is ever running
// outside the call.

// Makes up to count - 1 workers and wakes them, so that they are up by the
// time the job is ready; returns how many workers (the caller included) the
// next run_on_workers uses, fewer when threads cannot be made. A caller
// that then gives up simply does not call run_on_workers: the workers go
// back to sleep.
int32_t reserve_render_workers(int32_t count);

void run_on_workers(const std::function<void(int32_t index)>& job);

// Ends the sleeping workers (also done at exit).
void stop_render_workers();
