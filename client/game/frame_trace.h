#pragma once

// KMR_TRACE_FRAMES=1 writes "frame <work ms> <interval ms>" on standard
// error for every frame the loop runs, for the soak benchmark that follows
// the client from outside: the time the frame took from its start to its
// presentation, and the time since the previous frame started.
void begin_frame_trace();
void end_frame_trace();
