#include "client/game/local_death.h"

#include "client/game/block_palette.h"
#include "client/game/client_state.h"
#include "client/game/grenade_step.h"
#include "client/game/particles.h"
#include "engine/platform/sound.h"
#include "shared/clock.h"
#include "shared/player.h"

namespace {

// No tool can be used for this long after a respawn.
constexpr double RESPAWN_TOOL_LOCK = 0.5;

} // namespace

void handle_local_death()
{
    const int32_t local = client_state.local_player;
    if (local < 0 || local >= MAX_PLAYERS)
        return;
    Player& p = players[local];
    // A pulled grenade falls from the hand with the fuse it has left; the
    // respawn resets the count and the timer.
    if (client_state.selected_tool == TOOL_GRENADE && p.tool_timer != 0.0)
        send_held_grenade();
    client_state.big_map_open = 0;
    client_state.scoped = 0;
    p.alive = 0;
    random_unit_vector(client_state.death_spin_axis);
    client_state.death_camera = 1;
    play_sound("wav/death.wav", -400);
}

void prepare_local_respawn()
{
    ClientState& s = client_state;
    s.selected_tool = TOOL_WEAPON;
    s.previous_tool = TOOL_WEAPON;
    s.tool_switch_end = game_time + RESPAWN_TOOL_LOCK;
    s.block_color = block_palette.colors[DEFAULT_PALETTE_INDEX];
    s.palette_index = DEFAULT_PALETTE_INDEX;
    s.damage_indicator_end = 0.0;
    s.damage_source[0] = s.damage_source[1] = s.damage_source[2] = 0.0f;
    s.scoped = 0;
    s.death_camera = 0;
    s.big_map_open = 0;
}
