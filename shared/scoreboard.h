#pragma once
#include <cstdint>

#include "shared/mode_object.h"
#include "shared/player.h"

// Fills order with all MAX_PLAYERS slots by score, highest first; equal
// scores keep ascending slot order. Free slots take part with whatever
// score their record holds.
void sort_scoreboard(int32_t order[MAX_PLAYERS]);

// Advances the progress of each of the first count objects whose rate is
// not 0 by rate x frame_time x 0.05, clamped to 0..1: at rate 1 a
// territory takes 20 s. count above MODE_OBJECT_SLOTS counts as that many.
void update_capture_progress(ModeObject* objects, uint32_t count);
