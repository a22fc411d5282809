#include "shared/message_table.h"

#include "shared/game_numbers.h"

#include <enet/enet.h>

#include <cmath>
#include <cstring>

namespace {

// Last valid value of each numbered field that messages carry.
constexpr int PLAYER_LAST = 31;
constexpr int TEAM_LAST = TEAM_1;
constexpr int WEAPON_LAST = WEAPON_COUNT - 1;
constexpr int TOOL_LAST = TOOL_GRENADE;
constexpr int HIT_PART_LAST = HIT_MELEE;
constexpr int KILL_TYPE_LAST = KILL_WEAPON_CHANGE;
// The cube edit comes from the server only.
constexpr int CLIENT_ACTION_LAST = BLOCK_DESTROY_COLUMN;
constexpr int SERVER_ACTION_LAST = BLOCK_DESTROY_CUBE;
constexpr int MODE_OBJECT_LAST = 15;
constexpr int MAP_XY_LAST = 511;
constexpr int EDIT_Z_LAST = 62;     // the bottom layer is never edited
constexpr int CUBE_Z_FIRST = -1;    // an explosion just above the map still cuts into it
constexpr int MAP_STREAM_MAX = 16 * 1024 * 1024;

constexpr uint32_t RELIABLE = ENET_PACKET_FLAG_RELIABLE;
constexpr uint32_t UNSEQUENCED = ENET_PACKET_FLAG_UNSEQUENCED;

constexpr MessageField byte_in(uint16_t offset, int min, int max)
{
    return {offset, FIELD_U8, 0, 1, min, max};
}
constexpr MessageField signed_in(uint16_t offset, int min, int max)
{
    return {offset, FIELD_S8, 0, 1, min, max};
}
constexpr MessageField int_in(uint16_t offset, int min, int max)
{
    return {offset, FIELD_I32, 0, 1, min, max};
}
constexpr MessageField player_at(uint16_t offset)
{
    return byte_in(offset, 0, PLAYER_LAST);
}
constexpr MessageField floats_at(uint16_t offset, uint16_t count)
{
    return {offset, FIELD_FLOAT, 0, count, 0, 0};
}
constexpr MessageField text_at(uint16_t offset, uint16_t size)
{
    return {offset, FIELD_TEXT, 0, size, 0, 0};
}

constexpr uint8_t ALIVE = STATE_ALIVE;
constexpr uint8_t JOINED = STATE_JOINED | STATE_ALIVE;
constexpr uint8_t LOADING = STATE_LOADING;
constexpr uint8_t IN_GAME = STATE_IN_GAME;
constexpr MessageRoute NOT_SENT = {0, 0, {}};

} // namespace

// Byte 1 of a client's message is never trusted: the server writes the
// sender's slot there before it passes a message on, so no client-bound
// player byte is checked on the way in.
const MessageInfo message_table[MESSAGE_COUNT] = {
    {MSG_POSITION_DATA, "PositionData", UNSEQUENCED,
     // A position that is not a number is answered with a correction, not dropped.
     {{16, ALIVE, {}}, {16, IN_GAME, {floats_at(4, 3)}}}},
    {MSG_ORIENTATION_DATA, "OrientationData", UNSEQUENCED, {{16, ALIVE, {floats_at(4, 3)}}, NOT_SENT}},
    {MSG_WORLD_UPDATE, "WorldUpdate", UNSEQUENCED,
     {NOT_SENT, {772, IN_GAME, {floats_at(4, WORLD_UPDATE_SLOTS * 6)}}}},
    {MSG_INPUT_DATA, "InputData", RELIABLE, {{8, ALIVE, {}}, {8, IN_GAME, {player_at(1)}}}},
    {MSG_HIT, "Hit", RELIABLE,
     {{3, ALIVE, {player_at(1), byte_in(2, 0, HIT_PART_LAST)}}, {16, IN_GAME, {}}}},
    // The server replaces position and velocity and caps the fuse itself. A
    // dead player's throw is his dropping a grenade whose pin was out.
    {MSG_GRENADE_THROW, "GrenadeThrow", RELIABLE,
     {{32, JOINED, {}}, {32, IN_GAME, {player_at(1), floats_at(4, 7)}}}},
    {MSG_SET_TOOL, "SetTool", RELIABLE,
     {{3, ALIVE, {byte_in(2, 0, TOOL_LAST)}}, {3, IN_GAME, {player_at(1), byte_in(2, 0, TOOL_LAST)}}}},
    {MSG_BLOCK_COLOR, "BlockColor", RELIABLE, {{5, ALIVE, {}}, {5, IN_GAME, {player_at(1)}}}},
    {MSG_EXISTING_PLAYER, "ExistingPlayer", RELIABLE,
     {{28, STATE_NOT_JOINED, {byte_in(2, 0, WEAPON_LAST), signed_in(11, 0, TEAM_LAST), text_at(12, MESSAGE_NAME_SIZE)}},
      {28, LOADING,
       {player_at(1), byte_in(2, 0, WEAPON_LAST), byte_in(3, 0, TOOL_LAST), signed_in(11, 0, TEAM_LAST),
        text_at(12, MESSAGE_NAME_SIZE)}}}},
    // The team byte is not set in capture the flag, so it is not checked here.
    {MSG_MOVE_OBJECT, "MoveObject", RELIABLE,
     {NOT_SENT, {16, IN_GAME, {byte_in(1, 0, MODE_OBJECT_LAST), floats_at(4, 3)}}}},
    {MSG_CREATE_PLAYER, "CreatePlayer", RELIABLE,
     {NOT_SENT,
      {32, LOADING | IN_GAME,
       {player_at(1), byte_in(2, 0, WEAPON_LAST), signed_in(3, 0, TEAM_LAST), floats_at(4, 3),
        text_at(16, MESSAGE_NAME_SIZE)}}}},
    {MSG_BLOCK_ACTION, "BlockAction", RELIABLE,
     {{16, ALIVE,
       {byte_in(2, 0, CLIENT_ACTION_LAST), int_in(4, 0, MAP_XY_LAST), int_in(8, 0, MAP_XY_LAST),
        int_in(12, 0, EDIT_Z_LAST)}},
      {16, IN_GAME,
       {player_at(1), byte_in(2, 0, SERVER_ACTION_LAST), int_in(4, 0, MAP_XY_LAST), int_in(8, 0, MAP_XY_LAST),
        int_in(12, CUBE_Z_FIRST, EDIT_Z_LAST)}}}},
    // Byte 1 carries no meaning in a map change's broadcast, and the mode
    // part's layout depends on the mode byte: their readers check them.
    {MSG_STATE_DATA, "StateData", RELIABLE,
     {NOT_SENT, {292, LOADING, {text_at(272, MESSAGE_TEAM_NAME_SIZE), text_at(282, MESSAGE_TEAM_NAME_SIZE)}}}},
    {MSG_KILL, "Kill", RELIABLE,
     {NOT_SENT, {5, IN_GAME, {player_at(1), player_at(2), byte_in(3, 0, KILL_TYPE_LAST)}}}},
    // Every chat type reaches the server's handler: a command may come with any type.
    {MSG_CHAT_MESSAGE, "ChatMessage", RELIABLE,
     {{113, STATE_CONNECTED, {text_at(3, MESSAGE_TEXT_SIZE)}},
      {113, IN_GAME,
       {{1, FIELD_U8, FIELD_OR_NO_PLAYER, 1, 0, PLAYER_LAST}, text_at(3, MESSAGE_TEXT_SIZE)}}}},
    {MSG_MAP_START, "MapStart", RELIABLE,
     {NOT_SENT, {8, LOADING | IN_GAME, {{4, FIELD_U32, 0, 1, 0, MAP_STREAM_MAX}}}}},
    {MSG_MAP_CHUNK, "MapChunk", RELIABLE, {NOT_SENT, {1024, LOADING, {}}}},
    {MSG_PLAYER_LEFT, "PlayerLeft", RELIABLE, {NOT_SENT, {2, LOADING | IN_GAME, {player_at(1)}}}},
    {MSG_TERRITORY_CAPTURE, "TerritoryCapture", RELIABLE,
     {NOT_SENT, {4, IN_GAME, {byte_in(1, 0, MODE_OBJECT_LAST), signed_in(3, 0, TEAM_LAST)}}}},
    // A capturing team outside 0 and 1 still updates the territory (2: none).
    {MSG_CAPTURE_PROGRESS, "CaptureProgress", RELIABLE,
     {NOT_SENT, {8, IN_GAME, {byte_in(1, 0, MODE_OBJECT_LAST), floats_at(4, 1)}}}},
    {MSG_INTEL_CAPTURE, "IntelCapture", RELIABLE, {NOT_SENT, {3, IN_GAME, {player_at(1)}}}},
    {MSG_INTEL_PICKUP, "IntelPickup", RELIABLE, {NOT_SENT, {2, IN_GAME, {player_at(1)}}}},
    {MSG_INTEL_DROP, "IntelDrop", RELIABLE, {NOT_SENT, {16, IN_GAME, {player_at(1), floats_at(4, 3)}}}},
    // Restock always means the receiver; its player byte is not read.
    {MSG_RESTOCK, "Restock", RELIABLE, {NOT_SENT, {2, IN_GAME, {}}}},
    // The console's fog command leaves the player byte unset.
    {MSG_FOG_COLOR, "FogColor", RELIABLE, {{5, ALIVE, {}}, {5, IN_GAME, {}}}},
    {MSG_WEAPON_RELOAD, "WeaponReload", RELIABLE, {{4, ALIVE, {}}, {4, IN_GAME, {player_at(1)}}}},
    {MSG_CHANGE_TEAM, "ChangeTeam", RELIABLE, {{3, JOINED, {byte_in(2, 0, TEAM_LAST)}}, NOT_SENT}},
    {MSG_CHANGE_WEAPON, "ChangeWeapon", RELIABLE, {{3, JOINED, {byte_in(2, 0, WEAPON_LAST)}}, NOT_SENT}},
    // The text number is checked where the language texts are looked up.
    {MSG_NOTICE, "Notice", RELIABLE, {NOT_SENT, {3, IN_GAME, {}}}},
    {MSG_PLAYER_NOTICE, "PlayerNotice", RELIABLE, {NOT_SENT, {3, IN_GAME, {player_at(1)}}}},
    {MSG_MAP_CHANGE_NOTICE, "MapChangeNotice", RELIABLE,
     {NOT_SENT, {113, IN_GAME, {text_at(3, MESSAGE_TEXT_SIZE)}}}},
};

const MessageInfo* find_message_info(int id)
{
    if (id < 0 || id >= MESSAGE_COUNT)
        return nullptr;
    return &message_table[id];
}

const MessageRoute* find_message_route(MessageDirection direction, int id)
{
    const MessageInfo* info = find_message_info(id);
    if (!info || direction > MESSAGE_TO_CLIENT || info->route[direction].bound == 0)
        return nullptr;
    return &info->route[direction];
}

int get_message_bound(MessageDirection direction, int id)
{
    const MessageRoute* route = find_message_route(direction, id);
    return route ? route->bound : 0;
}

int is_message_handled(MessageDirection direction, int id, uint8_t state)
{
    const MessageRoute* route = find_message_route(direction, id);
    return route && (route->states & state) != 0;
}

uint8_t get_connection_state(int team, int alive)
{
    if (team < 0 || team > 1)
        return STATE_NOT_JOINED;
    return alive ? STATE_ALIVE : STATE_JOINED;
}

static int is_field_in_range(const uint8_t* bytes, const MessageField& field)
{
    const uint8_t* at = bytes + field.offset;
    switch (field.kind) {
    case FIELD_U8:
        if ((field.flags & FIELD_OR_NO_PLAYER) && at[0] == MESSAGE_NO_PLAYER)
            return 1;
        return at[0] >= field.min && at[0] <= field.max;
    case FIELD_S8: {
        int8_t value;
        memcpy(&value, at, 1);
        return value >= field.min && value <= field.max;
    }
    case FIELD_I32: {
        int32_t value;
        memcpy(&value, at, 4);
        return value >= field.min && value <= field.max;
    }
    case FIELD_U32: {
        uint32_t value;
        memcpy(&value, at, 4);
        return value >= (uint32_t)field.min && value <= (uint32_t)field.max;
    }
    case FIELD_FLOAT:
        for (int i = 0; i < field.count; i++) {
            float value;
            memcpy(&value, at + 4 * i, 4);
            if (!std::isfinite(value))
                return 0;
        }
        return 1;
    case FIELD_TEXT:
        return memchr(at, 0, field.count) != nullptr;
    default:
        return 0;
    }
}

int check_message_fields(MessageDirection direction, const void* record)
{
    if (!record)
        return -4;
    const uint8_t* bytes = static_cast<const uint8_t*>(record);
    const MessageRoute* route = find_message_route(direction, bytes[0]);
    if (!route)
        return -4;
    for (const MessageField& field : route->fields) {
        if (field.kind == FIELD_END)
            break;
        if (!is_field_in_range(bytes, field))
            return -4;
    }
    return 0;
}
