#include "tests/support/movement_replay.h"

#include "shared/clock.h"
#include "shared/player_movement.h"
#include "tests/support/movement_course.h"

#include <cstring>

namespace {

constexpr uint8_t KEY_FORWARD = 0x01, KEY_BACKWARD = 0x02, KEY_LEFT = 0x04, KEY_RIGHT = 0x08;
constexpr uint8_t KEY_JUMP = 0x20, KEY_CROUCH = 0x40, KEY_SNEAK = 0x80;

// Keys held for frames steps of dt seconds, looking along forward. A jump
// is requested once, at the stretch's first step. A stretch with spawn set
// first respawns the player at (x, y).
struct Stretch {
    int frames;
    double dt;
    uint8_t keys;
    float forward[3];
    int spawn;
    float x, y;
};

constexpr double F60 = 1.0 / 60.0;
constexpr double F30 = 1.0 / 30.0;

const Stretch REPLAY[] = {
    // Over the one-high wall and on.
    {1, F60, 0, {1, 0, 0}, 1, 90.5f, 100.5f},
    {150, F60, KEY_FORWARD, {1, 0, 0}, 0, 0, 0},
    {120, F30, KEY_FORWARD | KEY_RIGHT, {0.8f, 0.6f, 0}, 0, 0, 0},
    {60, F60, KEY_FORWARD | KEY_JUMP, {0.6f, -0.8f, 0.1f}, 0, 0, 0},
    {20, F60, KEY_FORWARD | KEY_JUMP, {0.6f, -0.8f, 0.1f}, 0, 0, 0},
    {60, F60, KEY_FORWARD | KEY_CROUCH, {-1, 0, 0}, 0, 0, 0},
    {30, F60, KEY_BACKWARD, {-1, 0, 0}, 0, 0, 0},
    {60, 0.0125, KEY_SNEAK | KEY_LEFT, {0, 1, 0}, 0, 0, 0},
    {40, F60, KEY_FORWARD, {0.6f, 0, 0.8f}, 0, 0, 0},
    // Up the stairs at uneven frame times, jumping on the way.
    {1, F60, 0, {1, 0, 0}, 1, COURSE_STAIRS_X, COURSE_STAIRS_Y},
    {90, 0.021, KEY_FORWARD, {1, 0, 0}, 0, 0, 0},
    {40, 0.013, KEY_FORWARD | KEY_JUMP, {0.99f, 0.1f, 0}, 0, 0, 0},
    {200, 0.017, KEY_FORWARD | KEY_LEFT, {1, 0, -0.2f}, 0, 0, 0},
    // Against the two-high wall, then jumping at it.
    {1, F60, 0, {1, 0, 0}, 1, COURSE_HIGH_WALL_X - 4.5f, COURSE_HIGH_WALL_Y},
    {60, F60, KEY_FORWARD, {1, 0, 0}, 0, 0, 0},
    {60, F60, KEY_FORWARD | KEY_JUMP, {1, 0, 0}, 0, 0, 0},
    {60, F60, KEY_FORWARD | KEY_CROUCH | KEY_JUMP, {1, 0, 0}, 0, 0, 0},
    {60, F60, KEY_FORWARD, {1, 0, 0}, 0, 0, 0},
    // Into the water, wading, and against its far side.
    {1, F60, 0, {1, 0, 0}, 1, 290.5f, COURSE_WATER_Y},
    {300, F60, KEY_FORWARD, {1, 0, 0}, 0, 0, 0},
    {60, F60, KEY_FORWARD | KEY_JUMP, {1, 0, 0}, 0, 0, 0},
    {60, F60, KEY_BACKWARD | KEY_RIGHT, {0, 0, 1}, 0, 0, 0},
    // Under the ceiling: jumping, crouching, standing up.
    {1, F60, 0, {1, 0, 0}, 1, COURSE_CEILING_X - 20.0f, COURSE_CEILING_Y},
    {170, F60, KEY_FORWARD, {1, 0, 0}, 0, 0, 0},
    {40, F60, KEY_FORWARD | KEY_JUMP, {1, 0, 0}, 0, 0, 0},
    {30, F60, KEY_CROUCH, {1, 0, 0}, 0, 0, 0},
    {30, F60, KEY_FORWARD | KEY_CROUCH, {1, 0, 0}, 0, 0, 0},
    {60, F60, KEY_FORWARD, {1, 0, 0}, 0, 0, 0},
    // Off the plateau at long frame times, then along the map's side.
    {1, F60, 0, {1, 0, 0}, 1, COURSE_PLATEAU_X, COURSE_PLATEAU_Y},
    {30, 0.1, KEY_FORWARD, {1, 0, 0}, 0, 0, 0},
    {1, F60, 0, {1, 0, 0}, 1, 505.5f, 30.5f},
    {100, F60, KEY_FORWARD | KEY_RIGHT, {0.9f, -0.1f, 0}, 0, 0, 0},
    {100, F60, KEY_FORWARD | KEY_JUMP, {0.7f, 0.7f, 0}, 0, 0, 0},
};

constexpr int SLOT = 3;

struct Hasher {
    uint64_t value = 0xcbf29ce484222325ull;
    void add(const void* data, size_t size)
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < size; i++) {
            value ^= bytes[i];
            value *= 0x100000001b3ull;
        }
    }
};

void hash_step(Hasher* hash, const Player* p, int result)
{
    hash->add(p->position, sizeof p->position);
    hash->add(p->eye, sizeof p->eye);
    hash->add(p->velocity, sizeof p->velocity);
    hash->add(p->strafe, sizeof p->strafe);
    hash->add(p->height, sizeof p->height);
    hash->add(p->forward, sizeof p->forward);
    const int32_t flags[] = {p->airborne, p->wading, p->key_jump, p->key_crouch, result};
    hash->add(flags, sizeof flags);
    hash->add(&p->step_up_time, sizeof p->step_up_time);
}

// The callers' side of crouching: sinking the body on the ground, and
// standing up only where there is room.
void apply_keys(Player* p, uint8_t keys, bool first)
{
    p->key_forward = (keys & KEY_FORWARD) != 0;
    p->key_backward = (keys & KEY_BACKWARD) != 0;
    p->key_left = (keys & KEY_LEFT) != 0;
    p->key_right = (keys & KEY_RIGHT) != 0;
    p->key_sneak = (keys & KEY_SNEAK) != 0;
    if (first && (keys & KEY_JUMP))
        p->key_jump = 1;
    if ((keys & KEY_CROUCH) && !p->key_crouch) {
        p->key_crouch = 1;
        if (!p->airborne)
            p->position[2] += 0.9f;
    } else if (!(keys & KEY_CROUCH) && p->key_crouch && try_stand_up(p)) {
        p->key_crouch = 0;
    }
}

}  // namespace

uint64_t run_movement_replay(int* steps)
{
    load_movement_course();
    game_time = 1000.0;
    frame_time = 0.0;
    Player* p = &players[SLOT];
    init_player_slot(p, TOOL_WEAPON, WEAPON_SEMI, SLOT, 0, 0, DEFAULT_BLOCK_COLOR, "replay");
    Hasher hash;
    int count = 0;
    for (const Stretch& s : REPLAY) {
        if (s.spawn)
            spawn_player(SLOT, s.x, s.y);
        set_player_orientation(p, s.forward);
        for (int i = 0; i < s.frames; i++) {
            apply_keys(p, s.keys, i == 0);
            frame_time = s.dt;
            game_time += s.dt;
            int result = move_player(SLOT);
            hash_step(&hash, p, result);
            count++;
        }
    }
    if (steps)
        *steps = count;
    return hash.value;
}
