/*
 * Times each frame with two clock readings and keeps the start of the frame before, so
 * begin_frame_trace must come before end_frame_trace in a pass.
 */
#include "client/game/frame_trace.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "shared/clock.h"

namespace {

int64_t frame_start = 0;
int64_t previous_start = 0;

bool is_tracing()
{
    static const bool tracing = getenv("KMR_TRACE_FRAMES") && *getenv("KMR_TRACE_FRAMES") == '1';
    return tracing;
}

} // namespace

void begin_frame_trace()
{
    if (!is_tracing())
        return;
    previous_start = frame_start;
    frame_start = read_clock_source();
}

void end_frame_trace()
{
    // The first traced frame has no earlier start to measure from and prints nothing.
    if (!is_tracing() || previous_start == 0)
        return;
    const int64_t now = read_clock_source();
    fprintf(stderr, "frame %.3f %.3f\n", (double)(now - frame_start) / 1e6, (double)(frame_start - previous_start) / 1e6);
}
