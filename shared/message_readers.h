#pragma once
// Reading a received packet into its message record: a bounded copy into a
// zero-filled record, then the table's checks. A packet longer than its
// message's bound is dropped without effect; a shorter one reads as if the
// missing bytes were zero.
#include "shared/message_table.h"
#include "shared/messages.h"

#include <enet/enet.h>

#include <cstddef>

constexpr int READ_OK = 0;
constexpr int READ_NO_DATA = -1;       // no packet, or under 2 bytes: no message
constexpr int READ_TOO_LONG = -2;      // longer than the bound; nothing copied
constexpr int READ_NO_RECORD = -3;     // no record, or one smaller than the bound
constexpr int READ_BAD_FIELD = -4;     // an index out of range or a float not finite
constexpr int READ_WRONG_MESSAGE = -5; // an id that does not travel this way or that this reader does not read

// The packet's message id: its first byte, or MSG_NONE for no packet and for
// packets under 2 bytes.
int get_packet_id(const ENetPacket* packet);

// Reads any message that travels in direction into record (record_size bytes,
// at least the message's bound; a MessageRecord fits every message). 0 when
// the record holds a valid message; otherwise one of the READ_ codes, and the
// record is all zero.
int read_message(const ENetPacket* packet, MessageDirection direction, void* record, size_t record_size);

// The client's readers: each reads the server's form of its messages.
int read_position_data(const ENetPacket* packet, PositionData* record);
int read_world_update(const ENetPacket* packet, WorldUpdate* record);
int read_input_data(const ENetPacket* packet, InputData* record);
int read_hit(const ENetPacket* packet, Hit* record);
int read_grenade_throw(const ENetPacket* packet, GrenadeThrow* record);
int read_set_tool(const ENetPacket* packet, SetTool* record);
int read_color_message(const ENetPacket* packet, ColorMessage* record); // BlockColor, FogColor
int read_existing_player(const ENetPacket* packet, ExistingPlayer* record);
int read_move_object(const ENetPacket* packet, MoveObject* record);
int read_create_player(const ENetPacket* packet, CreatePlayer* record);
int read_block_action(const ENetPacket* packet, BlockAction* record);
int read_state_data(const ENetPacket* packet, StateData* record);
int read_kill(const ENetPacket* packet, Kill* record);
int read_text_message(const ENetPacket* packet, ChatMessage* record);
int read_text_message(const ENetPacket* packet, MapChangeNotice* record);
int read_map_start(const ENetPacket* packet, MapStart* record);
int read_player_left(const ENetPacket* packet, PlayerLeft* record);
int read_territory_capture(const ENetPacket* packet, TerritoryCapture* record);
int read_capture_progress(const ENetPacket* packet, CaptureProgress* record);
int read_intel_capture(const ENetPacket* packet, IntelCapture* record);
int read_intel_pickup(const ENetPacket* packet, IntelPickup* record);
int read_intel_drop(const ENetPacket* packet, IntelDrop* record);
int read_weapon_reload(const ENetPacket* packet, WeaponReload* record);
int read_notice(const ENetPacket* packet, NoticeMessage* record); // Notice, PlayerNotice

// Length to send for a text message: 3 header bytes, the text and its NUL;
// never more than the message's 113 bytes.
int get_chat_length(const ChatMessage* record);
int get_chat_length(const MapChangeNotice* record);
