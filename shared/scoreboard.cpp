/*
 * Ranks the player slots by score with an insertion sort and moves the objects' capture progress
 * forward by one frame or tick.
 */
#include "shared/scoreboard.h"

#include "shared/clock.h"

void sort_scoreboard(int32_t order[MAX_PLAYERS])
{
    for (int i = 0; i < MAX_PLAYERS; i++)
        order[i] = i;
    for (int i = 1; i < MAX_PLAYERS; i++) {
        int32_t slot = order[i];
        int j = i;
        // The strict comparison keeps equal scores in slot order: scores 5, 9, 9 in slots 0 to 2
        // give 1, 2, 0.
        for (; j > 0 && players[order[j - 1]].score < players[slot].score; j--)
            order[j] = order[j - 1];
        order[j] = slot;
    }
}

void update_capture_progress(ModeObject* objects, uint32_t count)
{
    if (count > MODE_OBJECT_SLOTS)
        count = MODE_OBJECT_SLOTS;
    float dt = (float)frame_time;
    for (uint32_t i = 0; i < count; i++) {
        ModeObject* object = &objects[i];
        if (object->capture_rate == 0)
            continue;
        // At rate 1 a step of 0.1 s adds 0.005.
        float progress = object->progress + (float)object->capture_rate * dt * 0.05f;
        if (progress < 0.0f)
            progress = 0.0f;
        else if (progress > 1.0f)
            progress = 1.0f;
        object->progress = progress;
    }
}
