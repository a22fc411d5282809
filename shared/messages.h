#pragma once
// The game's messages: one record per message, laid out byte for byte as it
// travels (little-endian, natural alignment). Only fixed-width fields, so the
// layout is the same on every build; the static_asserts below pin it.
#include <cstddef>
#include <cstdint>

enum MessageId : uint8_t {
    MSG_POSITION_DATA = 0,
    MSG_ORIENTATION_DATA = 1,
    MSG_WORLD_UPDATE = 2,
    MSG_INPUT_DATA = 3,
    MSG_HIT = 4,
    MSG_GRENADE_THROW = 5,
    MSG_SET_TOOL = 6,
    MSG_BLOCK_COLOR = 7,
    MSG_EXISTING_PLAYER = 8,
    MSG_MOVE_OBJECT = 9,
    MSG_CREATE_PLAYER = 10,
    MSG_BLOCK_ACTION = 11,
    MSG_STATE_DATA = 12,
    MSG_KILL = 13,
    MSG_CHAT_MESSAGE = 14,
    MSG_MAP_START = 15,
    MSG_MAP_CHUNK = 16,
    MSG_PLAYER_LEFT = 17,
    MSG_TERRITORY_CAPTURE = 18,
    MSG_CAPTURE_PROGRESS = 19,
    MSG_INTEL_CAPTURE = 20,
    MSG_INTEL_PICKUP = 21,
    MSG_INTEL_DROP = 22,
    MSG_RESTOCK = 23,
    MSG_FOG_COLOR = 24,
    MSG_WEAPON_RELOAD = 25,
    MSG_CHANGE_TEAM = 26,
    MSG_CHANGE_WEAPON = 27,
    MSG_NOTICE = 28,
    MSG_PLAYER_NOTICE = 29,
    MSG_MAP_CHANGE_NOTICE = 30,
    MSG_NONE = 255, // a packet too short to carry a message
};
constexpr int MESSAGE_COUNT = 31;

// InputData flag bits, the same order as the key flags of a player.
constexpr uint8_t INPUT_FORWARD = 0x01;
constexpr uint8_t INPUT_BACKWARD = 0x02;
constexpr uint8_t INPUT_LEFT = 0x04;
constexpr uint8_t INPUT_RIGHT = 0x08;
constexpr uint8_t INPUT_USE = 0x10;
constexpr uint8_t INPUT_JUMP = 0x20;
constexpr uint8_t INPUT_CROUCH = 0x40;
constexpr uint8_t INPUT_SNEAK = 0x80;

constexpr uint8_t CHAT_ALL = 1;
constexpr uint8_t CHAT_TEAM = 2;
constexpr uint8_t CHAT_SYSTEM = 3;

constexpr uint8_t MODE_CTF = 0;
constexpr uint8_t MODE_TC = 1;

// Player byte of server texts and of Notice.
constexpr uint8_t MESSAGE_NO_PLAYER = 255;

constexpr int MESSAGE_NAME_SIZE = 16;      // 15 characters and a NUL
constexpr int MESSAGE_TEAM_NAME_SIZE = 10; // 9 characters and a NUL
constexpr int MESSAGE_TEXT_SIZE = 110;     // the 113-byte text messages minus their header
constexpr int MAP_CHUNK_DATA_SIZE = 1023;
constexpr int WORLD_UPDATE_SLOTS = 32;
constexpr int STATE_TERRITORY_SLOTS = 16;

struct PositionData {
    uint8_t id;
    uint8_t unused[3];
    float x, y, z;
};

struct OrientationData {
    uint8_t id;
    uint8_t unused[3];
    float forward_x, forward_y, forward_z;
};

struct WorldUpdateEntry {
    float x, y, z;
    float forward_x, forward_y, forward_z;
};

struct WorldUpdate {
    uint8_t id;
    uint8_t unused[3];
    WorldUpdateEntry entries[WORLD_UPDATE_SLOTS];
};

struct InputData {
    uint8_t id;
    uint8_t player;
    uint8_t unused[2];
    uint8_t flags;
    uint8_t unused2[3];
};

// Hit as a client reports it: whom it hit and where.
struct HitReport {
    uint8_t id;
    uint8_t victim;
    uint8_t part;
};

// Hit as the server sends it to the damaged player.
struct Hit {
    uint8_t id;
    uint8_t health;
    uint8_t source_flag; // 1: source_x and source_y hold where the damage came from
    uint8_t unused;
    float source_x, source_y;
    uint8_t unused2[4];
};

struct GrenadeThrow {
    uint8_t id;
    uint8_t player;
    uint8_t unused[2];
    float fuse;
    float x, y, z;
    float velocity_x, velocity_y, velocity_z;
};

struct SetTool {
    uint8_t id;
    uint8_t player;
    uint8_t tool;
};

// BlockColor and FogColor share one layout.
struct ColorMessage {
    uint8_t id;
    uint8_t player;
    uint8_t blue, green, red;
};
using BlockColor = ColorMessage;
using FogColor = ColorMessage;

// From the server one record per joined player; from a client the join
// request, always the full 28 bytes.
struct ExistingPlayer {
    uint8_t id;
    uint8_t player;
    uint8_t weapon;
    uint8_t tool;
    uint32_t score;
    uint8_t blue, green, red;
    int8_t team;
    char name[MESSAGE_NAME_SIZE];
};

struct MoveObject {
    uint8_t id;
    uint8_t object;
    int8_t team; // territory control: the owner; capture the flag: not set
    uint8_t unused;
    float x, y, z;
};

struct CreatePlayer {
    uint8_t id;
    uint8_t player;
    uint8_t weapon;
    int8_t team;
    float x, y, z;
    char name[MESSAGE_NAME_SIZE];
};

struct BlockAction {
    uint8_t id;
    uint8_t player;
    uint8_t action;
    uint8_t unused;
    int32_t x, y, z;
};

// Capture the flag: an intel lies somewhere or is carried by a player,
// as the carried bits of CtfStatePart say.
union IntelPlace {
    uint8_t carrier;
    float position[3];
};

struct CtfStatePart {
    uint32_t team_score[2];
    uint32_t capture_limit;
    uint32_t carried_flags; // bit 0: team 1's intel carried; bit 1: team 0's intel carried
    IntelPlace intel[2];
    float base[2][3];
    uint8_t unused[196];
};

struct TerritoryState {
    float x, y, z;
    int8_t owner;
    uint8_t unused[3];
};

struct TcStatePart {
    TerritoryState territories[STATE_TERRITORY_SLOTS];
    uint32_t territory_count;
};

union StateModePart {
    CtfStatePart ctf;
    TcStatePart tc;
};

struct StateData {
    uint8_t id;
    uint8_t player; // the receiver's slot; no meaning in a map change's broadcast
    uint8_t fog_color[3];       // blue, green, red
    uint8_t team_color[2][3];   // blue, green, red
    uint8_t mode;
    StateModePart mode_part;
    char team_name[2][MESSAGE_TEAM_NAME_SIZE];
};

struct Kill {
    uint8_t id;
    uint8_t victim;
    uint8_t killer;
    uint8_t kill_type;
    uint8_t respawn_delay;
};

struct ChatMessage {
    uint8_t id;
    uint8_t player;
    uint8_t type;
    char text[MESSAGE_TEXT_SIZE];
};

struct MapStart {
    uint8_t id;
    uint8_t unused[3];
    uint32_t size;
};

struct MapChunk {
    uint8_t id;
    uint8_t data[MAP_CHUNK_DATA_SIZE];
};

struct PlayerLeft {
    uint8_t id;
    uint8_t player;
};

struct TerritoryCapture {
    uint8_t id;
    uint8_t territory;
    uint8_t winning;
    int8_t team;
};

struct CaptureProgress {
    uint8_t id;
    uint8_t territory;
    uint8_t team; // the capturing team, 2 for none
    int8_t rate;
    float progress;
};

struct IntelCapture {
    uint8_t id;
    uint8_t player;
    uint8_t winning;
};

struct IntelPickup {
    uint8_t id;
    uint8_t player;
};

struct IntelDrop {
    uint8_t id;
    uint8_t player;
    uint8_t unused[2];
    float x, y, z;
};

struct Restock {
    uint8_t id;
    uint8_t player;
};

struct WeaponReload {
    uint8_t id;
    uint8_t player;
    uint8_t clip;
    uint8_t reserve;
};

struct ChangeTeam {
    uint8_t id;
    uint8_t player;
    uint8_t team;
};

struct ChangeWeapon {
    uint8_t id;
    uint8_t player;
    uint8_t weapon;
};

// Notice (player byte 255) and PlayerNotice share one layout.
struct NoticeMessage {
    uint8_t id;
    uint8_t player;
    uint8_t text;
};
using Notice = NoticeMessage;
using PlayerNotice = NoticeMessage;

struct MapChangeNotice {
    uint8_t id;
    uint8_t seconds;
    uint8_t unused;
    char name[MESSAGE_TEXT_SIZE];
};

// The largest message either way; the game hosts cap packets at this size.
constexpr int MESSAGE_MAX_LENGTH = 1024;

// Room for any message, as the dispatchers read them.
union MessageRecord {
    uint8_t bytes[MESSAGE_MAX_LENGTH];
    PositionData position_data;
    OrientationData orientation_data;
    WorldUpdate world_update;
    InputData input_data;
    HitReport hit_report;
    Hit hit;
    GrenadeThrow grenade_throw;
    SetTool set_tool;
    ColorMessage color;
    ExistingPlayer existing_player;
    MoveObject move_object;
    CreatePlayer create_player;
    BlockAction block_action;
    StateData state_data;
    Kill kill;
    ChatMessage chat_message;
    MapStart map_start;
    MapChunk map_chunk;
    PlayerLeft player_left;
    TerritoryCapture territory_capture;
    CaptureProgress capture_progress;
    IntelCapture intel_capture;
    IntelPickup intel_pickup;
    IntelDrop intel_drop;
    Restock restock;
    WeaponReload weapon_reload;
    ChangeTeam change_team;
    ChangeWeapon change_weapon;
    NoticeMessage notice;
    MapChangeNotice map_change_notice;
};

static_assert(sizeof(PositionData) == 16 && offsetof(PositionData, x) == 4 && offsetof(PositionData, z) == 12);
static_assert(sizeof(OrientationData) == 16 && offsetof(OrientationData, forward_x) == 4 &&
              offsetof(OrientationData, forward_z) == 12);
static_assert(sizeof(WorldUpdateEntry) == 24);
static_assert(sizeof(WorldUpdate) == 772 && offsetof(WorldUpdate, entries) == 4);
static_assert(sizeof(InputData) == 8 && offsetof(InputData, player) == 1 && offsetof(InputData, flags) == 4);
static_assert(sizeof(HitReport) == 3 && offsetof(HitReport, victim) == 1 && offsetof(HitReport, part) == 2);
static_assert(sizeof(Hit) == 16 && offsetof(Hit, health) == 1 && offsetof(Hit, source_flag) == 2 &&
              offsetof(Hit, source_x) == 4 && offsetof(Hit, source_y) == 8);
static_assert(sizeof(GrenadeThrow) == 32 && offsetof(GrenadeThrow, fuse) == 4 && offsetof(GrenadeThrow, x) == 8 &&
              offsetof(GrenadeThrow, velocity_x) == 20);
static_assert(sizeof(SetTool) == 3 && offsetof(SetTool, tool) == 2);
static_assert(sizeof(ColorMessage) == 5 && offsetof(ColorMessage, blue) == 2 && offsetof(ColorMessage, red) == 4);
static_assert(sizeof(ExistingPlayer) == 28 && offsetof(ExistingPlayer, weapon) == 2 &&
              offsetof(ExistingPlayer, tool) == 3 && offsetof(ExistingPlayer, score) == 4 &&
              offsetof(ExistingPlayer, blue) == 8 && offsetof(ExistingPlayer, team) == 11 &&
              offsetof(ExistingPlayer, name) == 12);
static_assert(sizeof(MoveObject) == 16 && offsetof(MoveObject, object) == 1 && offsetof(MoveObject, team) == 2 &&
              offsetof(MoveObject, x) == 4);
static_assert(sizeof(CreatePlayer) == 32 && offsetof(CreatePlayer, weapon) == 2 && offsetof(CreatePlayer, team) == 3 &&
              offsetof(CreatePlayer, x) == 4 && offsetof(CreatePlayer, name) == 16);
static_assert(sizeof(BlockAction) == 16 && offsetof(BlockAction, action) == 2 && offsetof(BlockAction, x) == 4 &&
              offsetof(BlockAction, y) == 8 && offsetof(BlockAction, z) == 12);
static_assert(sizeof(CtfStatePart) == 260 && offsetof(CtfStatePart, carried_flags) == 12 &&
              offsetof(CtfStatePart, intel) == 16 && offsetof(CtfStatePart, base) == 40);
static_assert(sizeof(TerritoryState) == 16 && offsetof(TerritoryState, owner) == 12);
static_assert(sizeof(TcStatePart) == 260 && offsetof(TcStatePart, territory_count) == 256);
static_assert(sizeof(StateData) == 292 && offsetof(StateData, fog_color) == 2 && offsetof(StateData, team_color) == 5 &&
              offsetof(StateData, mode) == 11 && offsetof(StateData, mode_part) == 12 &&
              offsetof(StateData, team_name) == 272);
// Capture-the-flag fields at their packet offsets: scores 12, limit 20,
// carried bits 24, intels 28 and 40, bases 52 and 64.
static_assert(offsetof(StateData, mode_part) + offsetof(CtfStatePart, capture_limit) == 20 &&
              offsetof(StateData, mode_part) + offsetof(CtfStatePart, carried_flags) == 24 &&
              offsetof(StateData, mode_part) + offsetof(CtfStatePart, intel) + sizeof(IntelPlace) == 40 &&
              offsetof(StateData, mode_part) + offsetof(CtfStatePart, base) == 52);
static_assert(offsetof(StateData, mode_part) + offsetof(TcStatePart, territory_count) == 268);
static_assert(sizeof(Kill) == 5 && offsetof(Kill, kill_type) == 3 && offsetof(Kill, respawn_delay) == 4);
static_assert(sizeof(ChatMessage) == 113 && offsetof(ChatMessage, type) == 2 && offsetof(ChatMessage, text) == 3);
static_assert(sizeof(MapStart) == 8 && offsetof(MapStart, size) == 4);
static_assert(sizeof(MapChunk) == 1024 && offsetof(MapChunk, data) == 1);
static_assert(sizeof(PlayerLeft) == 2);
static_assert(sizeof(TerritoryCapture) == 4 && offsetof(TerritoryCapture, winning) == 2 &&
              offsetof(TerritoryCapture, team) == 3);
static_assert(sizeof(CaptureProgress) == 8 && offsetof(CaptureProgress, rate) == 3 &&
              offsetof(CaptureProgress, progress) == 4);
static_assert(sizeof(IntelCapture) == 3 && offsetof(IntelCapture, winning) == 2);
static_assert(sizeof(IntelPickup) == 2);
static_assert(sizeof(IntelDrop) == 16 && offsetof(IntelDrop, x) == 4);
static_assert(sizeof(Restock) == 2);
static_assert(sizeof(WeaponReload) == 4 && offsetof(WeaponReload, clip) == 2 && offsetof(WeaponReload, reserve) == 3);
static_assert(sizeof(ChangeTeam) == 3 && offsetof(ChangeTeam, team) == 2);
static_assert(sizeof(ChangeWeapon) == 3 && offsetof(ChangeWeapon, weapon) == 2);
static_assert(sizeof(NoticeMessage) == 3 && offsetof(NoticeMessage, text) == 2);
static_assert(sizeof(MapChangeNotice) == 113 && offsetof(MapChangeNotice, name) == 3);
static_assert(sizeof(MessageRecord) == MESSAGE_MAX_LENGTH && alignof(MessageRecord) == 4);
