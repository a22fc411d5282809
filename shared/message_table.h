#pragma once
// One table describes every message: its bound, its delivery flag, which way
// it travels, in which receiver states it is handled and which of its fields
// index tables or must be finite. The readers, the dispatchers and the send
// helpers all take their rules from here, so a message is valid by
// construction or dropped.
#include "shared/messages.h"

#include <cstdint>

enum MessageDirection : uint8_t {
    MESSAGE_TO_SERVER = 0,
    MESSAGE_TO_CLIENT = 1,
};

// Receiver states, as bits of MessageRoute::states.
// On the server: the state of the sending slot.
constexpr uint8_t STATE_NOT_JOINED = 0x01; // connected, no team yet
constexpr uint8_t STATE_JOINED = 0x02;     // team 0 or 1, dead (waiting to respawn)
constexpr uint8_t STATE_ALIVE = 0x04;      // team 0 or 1 and alive: a living player
constexpr uint8_t STATE_CONNECTED = STATE_NOT_JOINED | STATE_JOINED | STATE_ALIVE;
// On the client: which of its two pollers runs.
constexpr uint8_t STATE_LOADING = 0x10;
constexpr uint8_t STATE_IN_GAME = 0x20;

enum MessageFieldKind : uint8_t {
    FIELD_END = 0,
    FIELD_U8,    // unsigned byte in min..max
    FIELD_S8,    // signed byte in min..max
    FIELD_I32,   // int32 in min..max
    FIELD_U32,   // uint32 in min..max
    FIELD_FLOAT, // count floats, each finite
    FIELD_TEXT,  // count bytes of text; the reader writes a NUL into the last
};

constexpr uint8_t FIELD_OR_NO_PLAYER = 0x01; // the byte may also be MESSAGE_NO_PLAYER

struct MessageField {
    uint16_t offset;
    uint8_t kind;
    uint8_t flags;
    uint16_t count;
    int32_t min, max;
};

constexpr int MESSAGE_FIELDS_MAX = 6;

// One direction of a message.
struct MessageRoute {
    uint16_t bound; // largest accepted length; 0: never sent this way
    uint8_t states; // receiver states in which it is handled
    MessageField fields[MESSAGE_FIELDS_MAX]; // ends at the first FIELD_END
};

struct MessageInfo {
    uint8_t id;
    const char* name;
    uint32_t flag; // ENet packet flag: reliable, or unsequenced for replaceable state
    MessageRoute route[2]; // by MessageDirection
};

extern const MessageInfo message_table[MESSAGE_COUNT];

// The row of a message id; nullptr for ids past the table (MSG_NONE too).
const MessageInfo* find_message_info(int id);
// The route of id in that direction; nullptr when it never travels that way.
const MessageRoute* find_message_route(MessageDirection direction, int id);
// Largest accepted length of id in that direction; 0 when it never travels that way.
int get_message_bound(MessageDirection direction, int id);
// 1 when the receiver handles id in that direction while in state (one STATE_ bit).
int is_message_handled(MessageDirection direction, int id, uint8_t state);
// The server-side state bit of a connected slot.
uint8_t get_connection_state(int team, int alive);
// Checks the fields of a record whose byte 0 is its id: 0 when every
// checked field is in range, -4 when one is not or the id does not travel
// that way.
int check_message_fields(MessageDirection direction, const void* record);
