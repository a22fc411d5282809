/*
 * Builds the local player's messages as fixed records and hands them to the connection with the
 * server. The senders fill a record from client state or from their arguments, and all of them
 * pass through send_record, the one place that calls send_message. Block colours and the fog
 * command share send_color. A chat line goes out with the length get_chat_length gives it, the
 * other records at their full size.
 */
#include "client/game/local_messages.h"

#include <cstdio>
#include <cstring>

#include "client/game/client_state.h"
#include "shared/message_readers.h"
#include "shared/net_send.h"
#include "shared/player.h"

namespace {

// The chat line's typed characters: the cursor and the NUL take the rest.
constexpr size_t CHAT_LINE_MAX = CHAT_TEXT_SIZE - 2;

int has_local_slot()
{
    return client_state.local_player >= 0 && client_state.local_player < MAX_PLAYERS;
}

// The cast runs before send_record checks the slot. A slot of -1 becomes 255 here, but a record
// built with it is then held back.
uint8_t local_byte()
{
    return (uint8_t)client_state.local_player;
}

// Drops the record while the local slot is outside 0..MAX_PLAYERS-1, so senders that merely fill
// in local_byte need no check of their own.
void send_record(const void* record, size_t length)
{
    if (!has_local_slot())
        return;
    send_message(client_state.server_peer, MESSAGE_TO_SERVER, record, length);
}

void send_color(uint8_t id, uint32_t color)
{
    // The colour is split lowest byte first: 0x00FF8000 leaves as 0x00, 0x80, 0xFF, that is blue,
    // green, red.
    const ColorMessage m = {id, local_byte(), (uint8_t)color, (uint8_t)(color >> 8), (uint8_t)(color >> 16)};
    send_record(&m, sizeof m);
}

// "/fog r g b": 1 with the three components.
int read_fog_command(const char* text, int* red, int* green, int* blue)
{
    return text[0] == '/' && sscanf(text + 1, "fog %i %i %i", red, green, blue) == 3;
}

} // namespace

void send_input_data()
{
    // Checked here as well as in send_record, because the slot indexes players before the record
    // is sent.
    if (!has_local_slot())
        return;
    const Player& p = players[client_state.local_player];
    InputData m = {};
    m.id = MSG_INPUT_DATA;
    m.player = (uint8_t)p.id;
    // One bit per key, forward in bit 0 up to sneak in bit 7. Forward with jump gives 1 + 32 = 33.
    // The & 1 keeps other bits of a key field from spilling into its neighbours.
    m.flags = (uint8_t)((p.key_forward & 1) | (p.key_backward & 1) << 1 | (p.key_left & 1) << 2 |
                        (p.key_right & 1) << 3 | (p.key_use & 1) << 4 | (p.key_jump & 1) << 5 |
                        (p.key_crouch & 1) << 6 | (p.key_sneak & 1) << 7);
    send_record(&m, sizeof m);
}

void send_position_data(const float position[3])
{
    PositionData m = {};
    m.id = MSG_POSITION_DATA;
    m.x = position[0];
    m.y = position[1];
    m.z = position[2];
    send_record(&m, sizeof m);
}

void send_orientation_data(const float forward[3])
{
    OrientationData m = {};
    m.id = MSG_ORIENTATION_DATA;
    m.forward_x = forward[0];
    m.forward_y = forward[1];
    m.forward_z = forward[2];
    send_record(&m, sizeof m);
}

void send_hit(int32_t victim, int32_t part)
{
    const HitReport m = {MSG_HIT, (uint8_t)victim, (uint8_t)part};
    send_record(&m, sizeof m);
}

void send_block_action(int32_t action, const int32_t cell[3])
{
    BlockAction m = {};
    m.id = MSG_BLOCK_ACTION;
    m.player = local_byte();
    m.action = (uint8_t)action;
    m.x = cell[0];
    m.y = cell[1];
    m.z = cell[2];
    send_record(&m, sizeof m);
}

void send_grenade_throw(float fuse, const float position[3], const float velocity[3])
{
    GrenadeThrow m = {};
    m.id = MSG_GRENADE_THROW;
    m.player = local_byte();
    m.fuse = fuse;
    m.x = position[0];
    m.y = position[1];
    m.z = position[2];
    m.velocity_x = velocity[0];
    m.velocity_y = velocity[1];
    m.velocity_z = velocity[2];
    send_record(&m, sizeof m);
}

void send_chat_line(const char* text, int32_t type)
{
    int red = 0, green = 0, blue = 0;
    if (read_fog_command(text, &red, &green, &blue)) {
        // Components keep their low 8 bits, so 256 becomes 0 and -1 becomes 255. "/fog 255 128 0"
        // gives 0xFF8000. The %i format also takes hexadecimal with 0x and octal with a leading 0.
        send_color(MSG_FOG_COLOR, (uint32_t)(red & 0xFF) << 16 | (uint32_t)(green & 0xFF) << 8 | (uint32_t)(blue & 0xFF));
        return;
    }
    ChatMessage m = {};
    m.id = MSG_CHAT_MESSAGE;
    m.player = local_byte();
    m.type = (uint8_t)type;
    // The copy brings no NUL of its own; the zeroed record supplies it after the text.
    memcpy(m.text, text, strnlen(text, CHAT_LINE_MAX));
    send_record(&m, (size_t)get_chat_length(&m));
}

void send_join_request()
{
    // The slot is read below for weapon, team and name, so it must be valid before send_record
    // looks at it.
    if (!has_local_slot())
        return;
    const Player& p = players[client_state.local_player];
    ExistingPlayer m = {};
    m.id = MSG_EXISTING_PLAYER;
    m.player = local_byte();
    m.weapon = (uint8_t)p.weapon;
    m.tool = TOOL_WEAPON;
    m.score = 0;
    m.blue = m.green = m.red = 127;
    // Whatever the local team value, 0 or 1 is sent: any nonzero team counts as 1.
    m.team = p.team != 0 ? 1 : 0;
    memcpy(m.name, p.name, strnlen(p.name, sizeof m.name - 1));
    send_record(&m, sizeof m);
}

void send_change_team(int32_t team)
{
    const ChangeTeam m = {MSG_CHANGE_TEAM, local_byte(), (uint8_t)team};
    send_record(&m, sizeof m);
}

void send_change_weapon(int32_t weapon)
{
    const ChangeWeapon m = {MSG_CHANGE_WEAPON, local_byte(), (uint8_t)weapon};
    send_record(&m, sizeof m);
}

void send_weapon_reload()
{
    const WeaponReload m = {MSG_WEAPON_RELOAD, local_byte(), 0, 0};
    send_record(&m, sizeof m);
}

void send_set_tool(int32_t tool)
{
    const SetTool m = {MSG_SET_TOOL, local_byte(), (uint8_t)tool};
    send_record(&m, sizeof m);
}

void send_block_color(uint32_t color)
{
    send_color(MSG_BLOCK_COLOR, color);
}
