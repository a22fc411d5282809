#include "client/game/grenade_step.h"

#include "client/game/block_building.h"
#include "client/game/client_state.h"
#include "client/game/local_messages.h"
#include "client/game/particles.h"
#include "client/game/player_sounds.h"
#include "client/game/world_objects.h"
#include "engine/platform/sound.h"
#include "shared/clock.h"
#include "shared/player.h"

namespace {

constexpr double FUSE_TIME = 3.0;
constexpr double THROW_INTERVAL = 0.5;

int has_object_room()
{
    return object_count >= 0 && object_count < WORLD_OBJECT_SLOTS;
}

// The server takes only the fuse from this and sets its grenade off at once,
// at the thrower's eye.
void explode_in_hand(Player& p)
{
    p.next_use_time = game_time + THROW_INTERVAL;
    p.grenades -= 1;
    const float still[3] = {0.0f, 0.0f, 0.0f};
    send_grenade_throw(0.0f, p.eye, still);
    p.tool_timer = 0.0;
    play_sound("wav/explode.wav", -700);
    spawn_particles(p.eye, 1.5f, 0x7F606060u, 12);
    spawn_particles(p.eye, 1.0f, 0x7F404040u, 8);
    spawn_particles(p.eye, 0.5f, 0x7F663300u, 4);
}

} // namespace

void send_held_grenade()
{
    const int32_t local = client_state.local_player;
    if (local < 0 || local >= MAX_PLAYERS)
        return;
    const Player& p = players[local];
    const float v[3] = {p.forward[0] + p.velocity[0], p.forward[1] + p.velocity[1], p.forward[2] + p.velocity[2]};
    if (has_object_room())
        add_grenade(p.eye, v, local, p.tool_timer);
    send_grenade_throw((float)(p.tool_timer - game_time), p.eye, v);
}

void run_grenade_step(int32_t slot)
{
    Player& p = players[slot];
    const int local = is_local_slot(slot);
    if (p.tool_timer == 0.0 && p.next_use_time < game_time) {
        // The input step switches away from an empty grenade tool; a count
        // that reached 0 some other way must not go negative.
        if (local && p.grenades <= 0)
            return;
        p.tool_timer = game_time + FUSE_TIME;
        play_player_sound(slot, "wav/pin.wav", -300);
    } else if (local && p.tool_timer != 0.0 && p.tool_timer < game_time) {
        explode_in_hand(p);
    }
}

void run_release_step(int32_t slot, int32_t tool)
{
    Player& p = players[slot];
    if (tool == TOOL_GRENADE && p.tool_timer != 0.0 && has_object_room()) {
        // Other players' grenades arrive as the server's GrenadeThrow.
        if (is_local_slot(slot)) {
            send_held_grenade();
            play_sound("wav/woosh.wav", -1000);
            p.next_use_time = game_time + THROW_INTERVAL;
            p.grenades -= 1;
        }
        p.tool_timer = 0.0;
        return;
    }
    // A dig let go before its second is lost; with the world objects full a
    // pulled pin goes back in.
    p.tool_timer = 0.0;
    if (client_state.selected_tool == TOOL_BLOCK)
        refresh_build_target();
}
