#pragma once
#include <cstdint>

// Seconds since the clock was started and since the previous frame or tick.
// Kept in double so a server running for weeks keeps millisecond resolution;
// code that computes in single precision reads (float)frame_time.
extern double game_time;
extern double frame_time;

void init_clock();
void read_clock();
void reset_clock();

// Current reading of the clock source in nanoseconds. Tests may install a
// fake source; nullptr restores CLOCK_MONOTONIC.
using ClockSource = int64_t (*)();
void set_clock_source(ClockSource source);
int64_t read_clock_source();
