#pragma once
#include <cstdint>

// A recorded input sequence for one player over the movement course, run
// through the shared movement step. Both programs link the same step, so
// each program's test suite replays it and must arrive at the same bytes,
// in every build.

// FNV-1a of the movement fields after every step and of each step's
// result, as the release build first produced them.
constexpr uint64_t MOVEMENT_REPLAY_HASH = 0x2d544363bbecfb51ull;

// Loads the course, replays the sequence and returns the hash; *steps gets
// the number of steps taken when given.
uint64_t run_movement_replay(int* steps = nullptr);
