#pragma once
// A scripted game client for tests: connects over ENet like the real client,
// sends any message (well-formed through the message table, or raw bytes),
// and records every message it receives, in order.
#include "shared/messages.h"
#include "shared/net_host.h"

#include <enet/enet.h>

#include <cstddef>
#include <cstdint>
#include <vector>

struct BotMessage {
    int id; // get_packet_id of the packet: MSG_NONE for packets under 2 bytes
    std::vector<uint8_t> bytes;
};

struct BotOptions {
    uint32_t connect_data = CLIENT_CONNECT_DATA;
    // Own source address such as "127.0.0.5" (kicks and bans go by address);
    // nullptr lets the system choose.
    const char* bind_address = nullptr;
    int connect_timeout_ms = 5000;
};

struct BotClient {
    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;
    int connected = 0;    // the connect event arrived and no disconnect since
    int disconnected = 0; // a disconnect event arrived (a refusal, a kick, a time-out)
    uint32_t disconnect_data = 0;
    std::vector<BotMessage> received;
};

// Connects to server_address (dotted or a host name) at port. 0 when the
// connect event arrived within the time-out; 1 otherwise (the bot is then
// closed again).
int bot_connect(BotClient* bot, const char* server_address, uint16_t port, const BotOptions& options = {});
// Only starts the connection, for a server that the caller services itself;
// bot_service records the connect event. 0 when started.
int bot_begin_connect(BotClient* bot, const char* server_address, uint16_t port, const BotOptions& options = {});

// Sends a client message as the real client would: the table's flag, refused
// (-1) when the message does not travel to the server or is over its bound.
int bot_send(BotClient* bot, const void* record, size_t length);
// Sends any bytes as one packet, an empty one included; over-long packets too.
int bot_send_raw(BotClient* bot, const void* bytes, size_t length, uint32_t flags = ENET_PACKET_FLAG_RELIABLE);

// Services the connection for wait_ms (0: only what has arrived), recording
// what arrives. Returns the number of messages recorded.
int bot_service(BotClient* bot, int wait_ms);
// Services until the bot has recorded a message with this id at or after
// index from. Its index, or -1 at the time-out.
int bot_wait_for_message(BotClient* bot, int id, int timeout_ms, size_t from = 0);
// Services until a disconnect event arrived. 0 when it did, 1 at the time-out.
int bot_wait_for_disconnect(BotClient* bot, int timeout_ms);

// The compressed map stream of the latest MapStart: the chunks' payloads in
// order (bot_map.h inflates and checks it).
std::vector<uint8_t> get_bot_map_stream(const BotClient* bot);

// The join request as the real client sends it: always 28 bytes, tool gun,
// grey, the name in a 16-byte field (cut to 15 characters).
int bot_join(BotClient* bot, int team, int weapon, const char* name);

// The bot's own slot: byte 1 of the first StateData it received; -1 before.
int get_bot_slot(const BotClient* bot);

// The received messages with this id, in order, from index from on.
std::vector<const BotMessage*> find_bot_messages(const BotClient* bot, int id, size_t from = 0);

// Disconnects in order (net_disconnect) when still connected and frees the host.
void bot_close(BotClient* bot);
// Frees the host without a word to the server, as a client that crashed.
void bot_abandon(BotClient* bot);
