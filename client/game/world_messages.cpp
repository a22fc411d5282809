// The server's messages that change the world: thrown grenades, the map
// edits of every player (the local player's too: the client edits its map
// only when the server's BlockAction comes back) and the fog.
#include <cmath>

#include "client/game/client_state.h"
#include "client/game/game_messages.h"
#include "client/game/message_effects.h"
#include "client/game/particles.h"
#include "client/game/world_objects.h"
#include "engine/map/map_query.h"
#include "engine/platform/sound.h"
#include "engine/render/render_target.h"
#include "shared/clock.h"
#include "shared/map_edits.h"
#include "shared/player.h"

namespace {

// The server runs no fuse longer, and reads one that is not a number as
// the longest.
constexpr float MAX_FUSE = 3.0f;
constexpr float DIRT_SPEED = 0.25f;
constexpr int32_t DIRT_PARTICLES = 6;

float clamp_fuse(float fuse)
{
    if (std::isnan(fuse))
        return MAX_FUSE;
    return fuse < 0.0f ? 0.0f : fuse > MAX_FUSE ? MAX_FUSE : fuse;
}

// The spade animation of another player follows his last edit.
void show_spade_use(int slot, int digging)
{
    Player& p = players[slot];
    if (slot != client_state.local_player && p.tool == TOOL_SPADE)
        p.digging = digging;
}

void dig_column(const BlockAction& m, const float centre[3])
{
    uint32_t color = 0;
    // A dig at air or inside the ground changes nothing, as on the server.
    if (!get_stored_color(m.x, m.y, m.z, &color))
        return;
    destroy_block_column(m.x, m.y, m.z);
    spawn_particles(centre, DIRT_SPEED, color, DIRT_PARTICLES);
    play_sound_at("wav/hitground.wav", 0, centre);
}

} // namespace

int apply_grenade_throw(const MessageRecord& record)
{
    const GrenadeThrow& m = record.grenade_throw;
    const float position[3] = {m.x, m.y, m.z};
    const float velocity[3] = {m.velocity_x, m.velocity_y, m.velocity_z};
    add_grenade(position, velocity, m.player, game_time + clamp_fuse(m.fuse));
    return GAME_MESSAGE_APPLIED;
}

int apply_block_action(const MessageRecord& record)
{
    const BlockAction& m = record.block_action;
    const float centre[3] = {(float)m.x + 0.5f, (float)m.y + 0.5f, (float)m.z + 0.5f};
    switch (m.action) {
    case BLOCK_BUILD:
        build_block(m.x, m.y, m.z, players[m.player].block_color);
        play_sound_at("wav/build.wav", -700, centre);
        break;
    case BLOCK_DESTROY:
        show_spade_use(m.player, 0);
        destroy_block(m.x, m.y, m.z);
        break;
    case BLOCK_DESTROY_COLUMN:
        show_spade_use(m.player, 1);
        dig_column(m, centre);
        break;
    case BLOCK_DESTROY_CUBE: destroy_block_cube(m.x, m.y, m.z); break;
    default: return GAME_MESSAGE_DROPPED;
    }
    return GAME_MESSAGE_APPLIED;
}

int apply_fog_color(const MessageRecord& record)
{
    const ColorMessage& m = record.color;
    fog_color[0] = m.blue;
    fog_color[1] = m.green;
    fog_color[2] = m.red;
    return GAME_MESSAGE_APPLIED;
}
