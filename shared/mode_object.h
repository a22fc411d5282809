#pragma once
#include <cstddef>
#include <cstdint>

#include "shared/game_numbers.h"

constexpr int MODE_OBJECT_SLOTS = 16;

// A rectangle of map columns; points are drawn from x0 to x1 - 1 and from
// y0 to y1 - 1.
struct Area {
    int32_t x0, y0, x1, y1;
};

// One game-mode object (intel, base or territory): thirteen 32-bit words,
// the same layout in both programs. Each program keeps its own table of
// MODE_OBJECT_SLOTS of them.
struct ModeObject {
    Area spawn_area;         // territory control: where the owning team respawns
    float position[3];       // ground point: column centre, z of the voxel it stands on
    int32_t nearby[2];       // territory control: living players of each team near it
    int32_t owner;           // intel: carrier id or -1; territory: team or TEAM_NEUTRAL
    int32_t capture_rate;    // territory control: last announced rate, may be negative
    int32_t capturing_team;  // TEAM_NEUTRAL for none
    float progress;          // 0 to 1
};

static_assert(sizeof(ModeObject) == 52 && offsetof(ModeObject, position) == 16 &&
              offsetof(ModeObject, owner) == 36 && offsetof(ModeObject, progress) == 48);
