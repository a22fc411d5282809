/*
 * Turns the source's nanoseconds into game_time, counted from clock_start; init_clock or
 * reset_clock has to run before read_clock, and again after the source is changed.
 */
#include "shared/clock.h"

#include <ctime>

double game_time = 0.0;
double frame_time = 0.0;

static int64_t clock_start = 0;
static ClockSource clock_source = nullptr;

static int64_t read_monotonic_ns()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (int64_t)ts.tv_sec * 1000000000 + ts.tv_nsec;
}

void set_clock_source(ClockSource source)
{
    clock_source = source;
}

int64_t read_clock_source()
{
    return clock_source ? clock_source() : read_monotonic_ns();
}

void init_clock()
{
    clock_start = read_clock_source();
}

void read_clock()
{
    // Subtracts as integers first, so a large raw reading costs no precision.
    game_time = (double)(read_clock_source() - clock_start) * 1e-9;
}

void reset_clock()
{
    init_clock();
    read_clock();
    frame_time = 0.0;
}
