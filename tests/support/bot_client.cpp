/*
 * A network client for tests that connects to a server, sends well-formed or arbitrary packets and
 * keeps all it receives. Packets are only received while one of the service or wait functions
 * runs; service_until is the loop beneath them and record_event stores what arrives. Messages are
 * appended to bot->received and stay there, so tests can search them from any index, during or
 * after the connection. bot_close or bot_abandon releases the ENet host.
 */
#include "tests/support/bot_client.h"

#include "shared/message_readers.h"
#include "shared/net_send.h"

#include "shared/game_numbers.h"

#include <chrono>
#include <cstring>

namespace {

using Clock = std::chrono::steady_clock;

int get_ms_left(Clock::time_point deadline)
{
    // Clamped at zero because the result is passed to ENet as an unsigned wait, where a negative
    // number would become a very long one.
    long long left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? (int)left : 0;
}

void record_event(BotClient* bot, const ENetEvent& event)
{
    switch (event.type) {
    case ENET_EVENT_TYPE_CONNECT:
        bot->connected = 1;
        break;
    case ENET_EVENT_TYPE_DISCONNECT:
        bot->connected = 0;
        bot->disconnected = 1;
        bot->disconnect_data = event.data;
        bot->peer = nullptr; // ENet has reset it
        break;
    case ENET_EVENT_TYPE_RECEIVE: {
        BotMessage message;
        message.id = get_packet_id(event.packet);
        // The bytes are copied because the packet is ours to destroy once it has been received.
        message.bytes.assign(event.packet->data, event.packet->data + event.packet->dataLength);
        bot->received.push_back(std::move(message));
        enet_packet_destroy(event.packet);
        break;
    }
    default:
        break;
    }
}

// Services until done() holds or the deadline passes.
template <class Done> int service_until(BotClient* bot, int timeout_ms, Done done)
{
    if (!bot->host)
        return 0;
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        // Tested before any servicing, so a condition that already holds succeeds even with a
        // timeout of 0.
        if (done())
            return 1;
        int left = get_ms_left(deadline);
        ENetEvent event;
        // Waits at most 10 ms at a time. The deadline ends the loop only when no event was
        // returned, so events already queued are still recorded after it has passed.
        int result = enet_host_service(bot->host, &event, (enet_uint32)(left < 10 ? left : 10));
        if (result > 0)
            record_event(bot, event);
        else if (left == 0)
            return done();
    }
}

} // namespace

// Only starts the connection: the handshake proceeds while the bot is serviced. Returns 0 on
// success and 1 on failure, with the host released again.
int bot_begin_connect(BotClient* bot, const char* server_address, uint16_t port, const BotOptions& options)
{
    ENetAddress own;
    if (options.bind_address) {
        if (enet_address_set_host(&own, options.bind_address) != 0)
            return 1;
        // Port 0 lets the system choose a free one.
        own.port = 0;
    }
    bot->host = create_net_host(options.bind_address ? &own : nullptr, 1);
    if (!bot->host)
        return 1;
    // The bot also sends what the real client never would, so it may send
    // and receive past the game's cap.
    bot->host->maximumPacketSize = ENET_HOST_DEFAULT_MAXIMUM_PACKET_SIZE;

    ENetAddress server;
    if (enet_address_set_host(&server, server_address) != 0) {
        bot_close(bot);
        return 1;
    }
    server.port = port;
    bot->peer = enet_host_connect(bot->host, &server, NET_CHANNEL_COUNT, options.connect_data);
    if (!bot->peer) {
        bot_close(bot);
        return 1;
    }
    return 0;
}

int bot_connect(BotClient* bot, const char* server_address, uint16_t port, const BotOptions& options)
{
    if (bot_begin_connect(bot, server_address, port, options) != 0)
        return 1;
    // A refusal arrives as a disconnect, so waiting for either event avoids sitting out the
    // timeout; the second test then tells them apart.
    if (!service_until(bot, options.connect_timeout_ms, [bot] { return bot->connected || bot->disconnected; }) ||
        !bot->connected) {
        bot_close(bot);
        return 1;
    }
    // The server counts the connection only once our acknowledgement arrives.
    enet_host_flush(bot->host);
    return 0;
}

int bot_send(BotClient* bot, const void* record, size_t length)
{
    if (!bot->peer)
        return -1;
    return send_message(bot->peer, MESSAGE_TO_SERVER, record, length);
}

// Sends the bytes as they are, with the caller's ENet flags and no check of their content. Returns
// 0 once queued and -1 on failure.
int bot_send_raw(BotClient* bot, const void* bytes, size_t length, uint32_t flags)
{
    if (!bot->peer || (!bytes && length > 0))
        return -1;
    ENetPacket* packet;
    if (length == 0) {
        // ENet's range coder crashes on a packet without a data pointer, so
        // an empty packet points at a static byte it does not own.
        static const uint8_t empty = 0;
        packet = enet_packet_create(&empty, 0, flags | ENET_PACKET_FLAG_NO_ALLOCATE);
    } else {
        packet = enet_packet_create(bytes, length, flags);
    }
    if (!packet)
        return -1;
    // On success ENet owns the packet; on failure it remains ours and has to be destroyed here.
    if (enet_peer_send(bot->peer, NET_CHANNEL, packet) != 0) {
        enet_packet_destroy(packet);
        return -1;
    }
    return 0;
}

int bot_service(BotClient* bot, int wait_ms)
{
    size_t before = bot->received.size();
    // The condition never holds, so this services for the whole wait and does not return at the
    // first message.
    service_until(bot, wait_ms, [] { return false; });
    return (int)(bot->received.size() - before);
}

int bot_wait_for_message(BotClient* bot, int id, int timeout_ms, size_t from)
{
    // Kept between calls of the lambda, so each message is looked at once. The index returned can
    // be passed back plus one to find the next match.
    size_t next = from;
    int found = -1;
    service_until(bot, timeout_ms, [&] {
        for (; next < bot->received.size(); next++) {
            if (bot->received[next].id == id) {
                found = (int)next;
                return true;
            }
        }
        return false;
    });
    return found;
}

int bot_wait_for_disconnect(BotClient* bot, int timeout_ms)
{
    // Turns the result round: 0 means the disconnect came, 1 that the time ran out.
    return service_until(bot, timeout_ms, [bot] { return bot->disconnected != 0; }) ? 0 : 1;
}

std::vector<uint8_t> get_bot_map_stream(const BotClient* bot)
{
    std::vector<uint8_t> stream;
    for (const BotMessage& message : bot->received) {
        if (message.id == MSG_MAP_START)
            stream.clear();
        else if (message.id == MSG_MAP_CHUNK)
            stream.insert(stream.end(), message.bytes.begin() + 1, message.bytes.end());
    }
    return stream;
}

int bot_join(BotClient* bot, int team, int weapon, const char* name)
{
    ExistingPlayer request{};
    request.id = MSG_EXISTING_PLAYER;
    request.weapon = (uint8_t)weapon;
    request.tool = TOOL_WEAPON;
    request.blue = request.green = request.red = 127;
    request.team = (int8_t)team;
    // The record starts zeroed and the last byte is never copied to, so a long name is cut but
    // still terminated.
    strncpy(request.name, name, sizeof request.name - 1);
    return bot_send_raw(bot, &request, sizeof request);
}

int get_bot_slot(const BotClient* bot)
{
    for (const BotMessage& message : bot->received)
        if (message.id == MSG_STATE_DATA && message.bytes.size() >= 2)
            return message.bytes[1];
    return -1;
}

// The pointers refer into bot->received and may dangle once further servicing adds a message.
std::vector<const BotMessage*> find_bot_messages(const BotClient* bot, int id, size_t from)
{
    std::vector<const BotMessage*> found;
    for (size_t i = from; i < bot->received.size(); i++)
        if (bot->received[i].id == id)
            found.push_back(&bot->received[i]);
    return found;
}

void bot_close(BotClient* bot)
{
    // The server is told only if the connection was made. This must come before the host is
    // destroyed, as the peer lives inside it. Clearing the pointers makes a second call do
    // nothing.
    if (bot->host && bot->peer && bot->connected)
        net_disconnect(bot->host, bot->peer);
    if (bot->host)
        enet_host_destroy(bot->host);
    bot->host = nullptr;
    bot->peer = nullptr;
    bot->connected = 0;
}

void bot_abandon(BotClient* bot)
{
    // Resetting the peer drops the connection without telling the server, which is left to notice
    // by timeout. Clearing connected then keeps bot_close from sending a disconnect.
    if (bot->host && bot->peer)
        enet_peer_reset(bot->peer);
    bot->connected = 0;
    bot_close(bot);
}
