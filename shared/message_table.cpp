#include "shared/message_table.h"

#include "shared/game_numbers.h"

#include <enet/enet.h>

#include <cmath>
#include <cstddef>
#include <cstring>

namespace {

// Last valid value of each numbered field that messages carry.
constexpr int PLAYER_LAST = 31;
constexpr int TEAM_LAST = TEAM_1;
constexpr int WEAPON_LAST = WEAPON_COUNT - 1;
constexpr int TOOL_LAST = TOOL_GRENADE;
constexpr int HIT_PART_LAST = HIT_MELEE;
// The cube edit comes from the server only.
constexpr int CLIENT_ACTION_LAST = BLOCK_DESTROY_COLUMN;
constexpr int SERVER_ACTION_LAST = BLOCK_DESTROY_CUBE;
constexpr int MODE_OBJECT_LAST = 15;
constexpr int MAP_XY_LAST = 511;
constexpr int EDIT_Z_LAST = 62;     // the bottom layer is never edited
constexpr int CELL_Z_LAST = 63;     // a cell of the map: what the server may name
constexpr int CUBE_Z_FIRST = -1;    // an explosion just above the map still cuts into it
constexpr int MAP_STREAM_MAX = 16 * 1024 * 1024;

constexpr uint32_t RELIABLE = ENET_PACKET_FLAG_RELIABLE;
constexpr uint32_t UNSEQUENCED = ENET_PACKET_FLAG_UNSEQUENCED;

constexpr MessageField byte_in(size_t offset, int min, int max)
{
    return {(uint16_t)offset, FIELD_U8, 0, 1, min, max};
}
constexpr MessageField signed_in(size_t offset, int min, int max)
{
    return {(uint16_t)offset, FIELD_S8, 0, 1, min, max};
}
constexpr MessageField int_in(size_t offset, int min, int max)
{
    return {(uint16_t)offset, FIELD_I32, 0, 1, min, max};
}
constexpr MessageField unsigned_in(size_t offset, int min, int max)
{
    return {(uint16_t)offset, FIELD_U32, 0, 1, min, max};
}
constexpr MessageField player_at(size_t offset)
{
    return byte_in(offset, 0, PLAYER_LAST);
}
// A player, or MESSAGE_NO_PLAYER for the server itself.
constexpr MessageField sender_at(size_t offset)
{
    return {(uint16_t)offset, FIELD_U8, FIELD_OR_NO_PLAYER, 1, 0, PLAYER_LAST};
}
constexpr MessageField floats_at(size_t offset, size_t count)
{
    return {(uint16_t)offset, FIELD_FLOAT, 0, (uint16_t)count, 0, 0};
}
constexpr MessageField text_at(size_t offset, size_t size)
{
    return {(uint16_t)offset, FIELD_TEXT, 0, (uint16_t)size, 0, 0};
}

constexpr uint8_t ALIVE = STATE_ALIVE;
constexpr uint8_t JOINED = STATE_JOINED | STATE_ALIVE;
constexpr uint8_t LOADING = STATE_LOADING;
constexpr uint8_t IN_GAME = STATE_IN_GAME;
constexpr MessageRoute NOT_SENT = {0, 0, {}};

} // namespace

// Byte 1 of a client's message is never trusted: the server writes the
// sender's slot there before it passes a message on, so no client-bound
// player byte is checked on the way in. On the way out to a client every
// field its effect indexes with is checked here; what depends on the
// client's own state (the number of game-mode objects, the game mode, the
// language texts a notice may name) is checked where the message is applied.
// Fields are named by offsetof, so the records in messages.h are the one
// place a layout is written.
const MessageInfo message_table[MESSAGE_COUNT] = {
    {MSG_POSITION_DATA, "PositionData", UNSEQUENCED,
     // A position that is not a number is answered with a correction, not dropped.
     {{sizeof(PositionData), ALIVE, {}},
      {sizeof(PositionData), IN_GAME, {floats_at(offsetof(PositionData, x), 3)}}}},
    {MSG_ORIENTATION_DATA, "OrientationData", UNSEQUENCED,
     {{sizeof(OrientationData), ALIVE, {floats_at(offsetof(OrientationData, forward_x), 3)}}, NOT_SENT}},
    {MSG_WORLD_UPDATE, "WorldUpdate", UNSEQUENCED,
     {NOT_SENT,
      {sizeof(WorldUpdate), IN_GAME,
       {floats_at(offsetof(WorldUpdate, entries), WORLD_UPDATE_SLOTS * sizeof(WorldUpdateEntry) / sizeof(float))}}}},
    {MSG_INPUT_DATA, "InputData", RELIABLE,
     {{sizeof(InputData), ALIVE, {}}, {sizeof(InputData), IN_GAME, {player_at(offsetof(InputData, player))}}}},
    {MSG_HIT, "Hit", RELIABLE,
     {{sizeof(HitReport), ALIVE,
       {player_at(offsetof(HitReport, victim)), byte_in(offsetof(HitReport, part), 0, HIT_PART_LAST)}},
      {sizeof(Hit), IN_GAME, {floats_at(offsetof(Hit, source_x), 2)}}}},
    // The server replaces position and velocity and caps the fuse itself. A
    // dead player's throw is his dropping a grenade whose pin was out. The
    // client caps a fuse from the server the same way, so the fuse is not
    // checked here.
    {MSG_GRENADE_THROW, "GrenadeThrow", RELIABLE,
     {{sizeof(GrenadeThrow), JOINED, {}},
      {sizeof(GrenadeThrow), IN_GAME,
       {player_at(offsetof(GrenadeThrow, player)), floats_at(offsetof(GrenadeThrow, x), 6)}}}},
    {MSG_SET_TOOL, "SetTool", RELIABLE,
     {{sizeof(SetTool), ALIVE, {byte_in(offsetof(SetTool, tool), 0, TOOL_LAST)}},
      {sizeof(SetTool), IN_GAME,
       {player_at(offsetof(SetTool, player)), byte_in(offsetof(SetTool, tool), 0, TOOL_LAST)}}}},
    {MSG_BLOCK_COLOR, "BlockColor", RELIABLE,
     {{sizeof(BlockColor), ALIVE, {}}, {sizeof(BlockColor), IN_GAME, {player_at(offsetof(ColorMessage, player))}}}},
    {MSG_EXISTING_PLAYER, "ExistingPlayer", RELIABLE,
     {{sizeof(ExistingPlayer), STATE_NOT_JOINED,
       {byte_in(offsetof(ExistingPlayer, weapon), 0, WEAPON_LAST),
        signed_in(offsetof(ExistingPlayer, team), 0, TEAM_LAST),
        text_at(offsetof(ExistingPlayer, name), MESSAGE_NAME_SIZE)}},
      {sizeof(ExistingPlayer), LOADING,
       {player_at(offsetof(ExistingPlayer, player)), byte_in(offsetof(ExistingPlayer, weapon), 0, WEAPON_LAST),
        byte_in(offsetof(ExistingPlayer, tool), 0, TOOL_LAST), signed_in(offsetof(ExistingPlayer, team), 0, TEAM_LAST),
        text_at(offsetof(ExistingPlayer, name), MESSAGE_NAME_SIZE)}}}},
    // The team byte is not set in capture the flag, so it is checked where
    // the mode is known.
    {MSG_MOVE_OBJECT, "MoveObject", RELIABLE,
     {NOT_SENT,
      {sizeof(MoveObject), IN_GAME,
       {byte_in(offsetof(MoveObject, object), 0, MODE_OBJECT_LAST), floats_at(offsetof(MoveObject, x), 3)}}}},
    {MSG_CREATE_PLAYER, "CreatePlayer", RELIABLE,
     {NOT_SENT,
      {sizeof(CreatePlayer), LOADING | IN_GAME,
       {player_at(offsetof(CreatePlayer, player)), byte_in(offsetof(CreatePlayer, weapon), 0, WEAPON_LAST),
        signed_in(offsetof(CreatePlayer, team), 0, TEAM_LAST), floats_at(offsetof(CreatePlayer, x), 3),
        text_at(offsetof(CreatePlayer, name), MESSAGE_NAME_SIZE)}}}},
    {MSG_BLOCK_ACTION, "BlockAction", RELIABLE,
     {{sizeof(BlockAction), ALIVE,
       {byte_in(offsetof(BlockAction, action), 0, CLIENT_ACTION_LAST),
        int_in(offsetof(BlockAction, x), 0, MAP_XY_LAST), int_in(offsetof(BlockAction, y), 0, MAP_XY_LAST),
        int_in(offsetof(BlockAction, z), 0, EDIT_Z_LAST)}},
      {sizeof(BlockAction), IN_GAME,
       {player_at(offsetof(BlockAction, player)), byte_in(offsetof(BlockAction, action), 0, SERVER_ACTION_LAST),
        int_in(offsetof(BlockAction, x), 0, MAP_XY_LAST), int_in(offsetof(BlockAction, y), 0, MAP_XY_LAST),
        int_in(offsetof(BlockAction, z), CUBE_Z_FIRST, CELL_Z_LAST)}}}},
    // Byte 1 carries no meaning in a map change's broadcast, and the mode
    // part's layout depends on the mode byte: their readers check them.
    {MSG_STATE_DATA, "StateData", RELIABLE,
     {NOT_SENT,
      {sizeof(StateData), LOADING,
       {text_at(offsetof(StateData, team_name), MESSAGE_TEAM_NAME_SIZE),
        text_at(offsetof(StateData, team_name) + MESSAGE_TEAM_NAME_SIZE, MESSAGE_TEAM_NAME_SIZE)}}}},
    // Every kill type is shown: one the client does not know as a death
    // without a cause.
    {MSG_KILL, "Kill", RELIABLE,
     {NOT_SENT, {sizeof(Kill), IN_GAME, {player_at(offsetof(Kill, victim)), player_at(offsetof(Kill, killer))}}}},
    // Every chat type reaches the server's handler: a command may come with any type.
    {MSG_CHAT_MESSAGE, "ChatMessage", RELIABLE,
     {{sizeof(ChatMessage), STATE_CONNECTED, {text_at(offsetof(ChatMessage, text), MESSAGE_TEXT_SIZE)}},
      {sizeof(ChatMessage), IN_GAME,
       {sender_at(offsetof(ChatMessage, player)), text_at(offsetof(ChatMessage, text), MESSAGE_TEXT_SIZE)}}}},
    {MSG_MAP_START, "MapStart", RELIABLE,
     {NOT_SENT, {sizeof(MapStart), LOADING | IN_GAME, {unsigned_in(offsetof(MapStart, size), 0, MAP_STREAM_MAX)}}}},
    {MSG_MAP_CHUNK, "MapChunk", RELIABLE, {NOT_SENT, {sizeof(MapChunk), LOADING, {}}}},
    {MSG_PLAYER_LEFT, "PlayerLeft", RELIABLE,
     {NOT_SENT, {sizeof(PlayerLeft), LOADING | IN_GAME, {player_at(offsetof(PlayerLeft, player))}}}},
    {MSG_TERRITORY_CAPTURE, "TerritoryCapture", RELIABLE,
     {NOT_SENT,
      {sizeof(TerritoryCapture), IN_GAME,
       {byte_in(offsetof(TerritoryCapture, territory), 0, MODE_OBJECT_LAST),
        signed_in(offsetof(TerritoryCapture, team), 0, TEAM_LAST)}}}},
    // A capturing team of 2 (none) still updates the territory.
    {MSG_CAPTURE_PROGRESS, "CaptureProgress", RELIABLE,
     {NOT_SENT,
      {sizeof(CaptureProgress), IN_GAME,
       {byte_in(offsetof(CaptureProgress, territory), 0, MODE_OBJECT_LAST),
        byte_in(offsetof(CaptureProgress, team), 0, TEAM_NEUTRAL),
        floats_at(offsetof(CaptureProgress, progress), 1)}}}},
    {MSG_INTEL_CAPTURE, "IntelCapture", RELIABLE,
     {NOT_SENT, {sizeof(IntelCapture), IN_GAME, {player_at(offsetof(IntelCapture, player))}}}},
    {MSG_INTEL_PICKUP, "IntelPickup", RELIABLE,
     {NOT_SENT, {sizeof(IntelPickup), IN_GAME, {player_at(offsetof(IntelPickup, player))}}}},
    {MSG_INTEL_DROP, "IntelDrop", RELIABLE,
     {NOT_SENT,
      {sizeof(IntelDrop), IN_GAME,
       {player_at(offsetof(IntelDrop, player)), floats_at(offsetof(IntelDrop, x), 3)}}}},
    // Restock always means the receiver; its player byte is not read.
    {MSG_RESTOCK, "Restock", RELIABLE, {NOT_SENT, {sizeof(Restock), IN_GAME, {}}}},
    // The console's fog command leaves the player byte unset.
    {MSG_FOG_COLOR, "FogColor", RELIABLE, {{sizeof(FogColor), ALIVE, {}}, {sizeof(FogColor), IN_GAME, {}}}},
    {MSG_WEAPON_RELOAD, "WeaponReload", RELIABLE,
     {{sizeof(WeaponReload), ALIVE, {}},
      {sizeof(WeaponReload), IN_GAME, {player_at(offsetof(WeaponReload, player))}}}},
    {MSG_CHANGE_TEAM, "ChangeTeam", RELIABLE,
     {{sizeof(ChangeTeam), JOINED, {byte_in(offsetof(ChangeTeam, team), 0, TEAM_LAST)}}, NOT_SENT}},
    {MSG_CHANGE_WEAPON, "ChangeWeapon", RELIABLE,
     {{sizeof(ChangeWeapon), JOINED, {byte_in(offsetof(ChangeWeapon, weapon), 0, WEAPON_LAST)}}, NOT_SENT}},
    // The text number is checked where the language texts are looked up.
    {MSG_NOTICE, "Notice", RELIABLE, {NOT_SENT, {sizeof(Notice), IN_GAME, {}}}},
    {MSG_PLAYER_NOTICE, "PlayerNotice", RELIABLE,
     {NOT_SENT, {sizeof(PlayerNotice), IN_GAME, {player_at(offsetof(NoticeMessage, player))}}}},
    {MSG_MAP_CHANGE_NOTICE, "MapChangeNotice", RELIABLE,
     {NOT_SENT, {sizeof(MapChangeNotice), IN_GAME, {text_at(offsetof(MapChangeNotice, name), MESSAGE_TEXT_SIZE)}}}},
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
