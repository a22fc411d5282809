/*
 * Applies what a client reports about himself to his entry in players and passes on what others
 * need to see. Position and view direction are checked here and not relayed at once; they reach
 * the others through send_world_update. Keys, tool and colours are forwarded straight away, as are
 * some reloads, after the player byte has been overwritten with the sender's slot.
 */
#include "server/state_messages.h"

#include "server/peer_send.h"
#include "server/server_config.h"
#include "shared/clock.h"
#include "shared/player.h"
#include "shared/player_input.h"
#include "shared/player_movement.h"

#include <cmath>

// The server's position is the reference. With x at 100, a report of 103 is accepted and becomes
// the new reference, while 103.5 is answered with the server's coordinates, sent to this player
// alone.
void handle_position_data(int slot, const PositionData* message)
{
    Player& p = players[slot];
    const float reported[3] = {message->x, message->y, message->z};
    // A coordinate that is not a number fails every comparison, so it
    // counts as too far away, as does a place outside the map's box.
    bool near = is_player_position_valid(reported);
    for (int k = 0; k < 3 && near; k++)
        near = std::fabs(reported[k] - p.position[k]) <= POSITION_TOLERANCE;
    if (near) {
        p.position[0] = reported[0];
        p.position[1] = reported[1];
        p.position[2] = reported[2];
        return;
    }
    // Copying the report keeps its other fields, so just the coordinates need replacing.
    PositionData correction = *message;
    correction.x = p.position[0];
    correction.y = p.position[1];
    correction.z = p.position[2];
    send_to_player(slot, &correction, sizeof correction);
}

void handle_orientation_data(int slot, const OrientationData* message)
{
    float forward[3] = {message->forward_x, message->forward_y, message->forward_z};
    // Only the direction is taken: the vector's length would scale the aim
    // tolerance of his hits, his acceleration and his grenades' speed.
    float length = std::sqrt(forward[0] * forward[0] + forward[1] * forward[1] + forward[2] * forward[2]);
    // A zero vector would divide by zero, and components whose squares overflow give an infinite
    // length; both leave the old orientation in place. Otherwise (0, 3, 4) has length 5 and
    // becomes (0, 0.6, 0.8).
    if (!std::isfinite(length) || !(length >= MIN_FORWARD_LENGTH))
        return;
    for (float& f : forward)
        f /= length;
    // Tested after scaling, so the limit applies to the unit vector: a view straight up, (0, 0,
    // 1), is dropped.
    if (!(std::hypot(forward[0], forward[1]) >= MIN_FORWARD_HORIZONTAL))
        return;
    set_player_orientation(&players[slot], forward);
}

void handle_input_data(int slot, InputData* message)
{
    Player& p = players[slot];
    uint8_t f = message->flags;
    set_input_keys(&p, f);
    // An empty gun is not fired; the others still see the key.
    if (p.key_use && p.clip == 0 && p.tool == TOOL_WEAPON)
        p.key_use = 0;
    apply_crouch_flag(&p, (f & INPUT_CROUCH) != 0);
    message->player = (uint8_t)slot;
    send_to_others(message, sizeof *message, slot);
}

void handle_set_tool(int slot, SetTool* message)
{
    Player& p = players[slot];
    // Clears the end time that handle_weapon_reload may have set.
    p.reload_end_time = 0.0;
    p.tool = message->tool;
    message->player = (uint8_t)slot;
    send_to_others(message, sizeof *message, slot);
}

void handle_color_message(int slot, ColorMessage* message)
{
    Player& p = players[slot];
    message->player = (uint8_t)slot;
    if (message->id == MSG_BLOCK_COLOR) {
        // Packed as 0xRRGGBB: red 255, green 128, blue 0 gives 0xFF8000.
        p.block_color = (uint32_t)message->red << 16 | (uint32_t)message->green << 8 | message->blue;
        send_to_others(message, sizeof *message, slot);
        return;
    }
    // From here on the message is a fog colour; one from a player who is not an administrator is
    // ignored without a reply.
    if (!p.admin)
        return;
    server_fog_color[0] = message->blue;
    server_fog_color[1] = message->green;
    server_fog_color[2] = message->red;
    send_to_all_peers(message, sizeof *message);
}

void handle_weapon_reload(int slot, WeaponReload* message)
{
    Player& p = players[slot];
    const WeaponInfo* weapon = find_weapon_info(p.weapon);
    if (!weapon)
        return;
    p.reload_end_time = game_time + weapon->reload_time;
    // Only weapons that reload the whole clip at once have their reload announced to nearby
    // players.
    if (weapon->reload_whole_clip) {
        message->player = (uint8_t)slot;
        send_to_nearby(message, sizeof *message, slot);
    }
}

void send_world_update()
{
    // Entries are indexed by slot and start zeroed, so a skipped player leaves zeros and the
    // others keep their places.
    WorldUpdate update{};
    update.id = MSG_WORLD_UPDATE;
    for (int i = 0; i < MAX_PLAYERS; i++) {
        const Player& p = players[i];
        if (!p.connected || p.team < 0 || !p.alive)
            continue;
        WorldUpdateEntry& e = update.entries[i];
        e.x = p.position[0];
        e.y = p.position[1];
        e.z = p.position[2];
        e.forward_x = p.forward[0];
        e.forward_y = p.forward[1];
        e.forward_z = p.forward[2];
    }
    send_to_joined(&update, sizeof update);
}
