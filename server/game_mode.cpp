#include "server/game_mode.h"

#include "server/ctf_mode.h"
#include "server/tc_mode.h"

GameMode game_mode_ops;

ModeObject mode_objects[MODE_OBJECT_SLOTS];
uint32_t mode_object_count;
Area team_spawn_areas[2];
Area object_areas[MODE_OBJECT_SLOTS];
int32_t team_score[2];

void install_game_mode(int32_t mode)
{
    if (mode == MODE_CTF) {
        game_mode = MODE_CTF;
        game_mode_ops = {fill_ctf_state, nullptr, reset_ctf, respawn_ctf, nullptr};
    } else {
        game_mode = MODE_TC;
        game_mode_ops = {fill_tc_state, nullptr, reset_tc, respawn_tc, nullptr};
    }
}

void reset_game_mode()
{
    if (game_mode_ops.reset)
        game_mode_ops.reset();
}

void settle_game_mode_objects()
{
    if (game_mode_ops.settle_objects)
        game_mode_ops.settle_objects();
}
