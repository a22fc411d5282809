/*
 * Runs a scripted ENet host whose events are serviced on a thread of its own. Tests and that
 * thread meet at one mutex: send_from_fake_server fills the outbox, the loop sends it on a later
 * pass, and handle_event updates the counters and received packets that wait_for_fake_server
 * polls. The make_ functions build the packets of a join, from MapStart through the chunks to
 * StateData. Stopping joins the thread before it destroys the host, and the destructor stops the
 * server as well.
 */
#include "tests/support/fake_game_server.h"

#include <zlib.h>

#include <chrono>
#include <cstring>

#include "shared/messages.h"
#include "shared/net_host.h"
#include "tests/support/test_maps.h"

namespace {

void send_packet(ENetPeer* peer, const Packet& packet)
{
    ENetPacket* p = enet_packet_create(packet.data(), packet.size(), ENET_PACKET_FLAG_RELIABLE);
    // ENet takes over the packet when the send succeeds; after a failed send it is still ours to
    // free.
    if (p && enet_peer_send(peer, NET_CHANNEL, p) != 0)
        enet_packet_destroy(p);
}

void handle_event(FakeGameServer* server, const ENetEvent& event)
{
    std::lock_guard<std::mutex> guard(server->lock);
    switch (event.type) {
    case ENET_EVENT_TYPE_CONNECT:
        server->connects++;
        if (server->options.refuse_with) {
            enet_peer_disconnect(event.peer, server->options.refuse_with);
            break;
        }
        server->connected++;
        // With minimum and maximum equal, elapsed time alone decides when the peer is dropped; the
        // 0 leaves ENet's retry limit at its default.
        if (server->options.peer_timeout_ms)
            enet_peer_timeout(event.peer, 0, server->options.peer_timeout_ms, server->options.peer_timeout_ms);
        for (const Packet& packet : server->options.script)
            send_packet(event.peer, packet);
        break;
    case ENET_EVENT_TYPE_DISCONNECT:
        server->disconnects++;
        // A refused peer was not added to connected, so its disconnect must not lower the count.
        if (!server->options.refuse_with && server->connected > 0)
            server->connected--;
        break;
    case ENET_EVENT_TYPE_RECEIVE:
        server->received.emplace_back(event.packet->data, event.packet->data + event.packet->dataLength);
        enet_packet_destroy(event.packet);
        break;
    default:
        break;
    }
}

void run_fake_server(FakeGameServer* server)
{
    while (!server->stopping) {
        {
            // The lock ends with this block, before the host is serviced, because handle_event
            // takes the same non-recursive mutex.
            std::lock_guard<std::mutex> guard(server->lock);
            for (const Packet& packet : server->outbox)
                for (size_t i = 0; i < server->host->peerCount; i++)
                    if (server->host->peers[i].state == ENET_PEER_STATE_CONNECTED)
                        send_packet(&server->host->peers[i], packet);
            // The outbox is emptied even when nobody is connected, so a packet queued too early is
            // dropped, not kept for a later peer.
            server->outbox.clear();
        }
        ENetEvent event;
        // Once no event comes for 5 ms the loop goes back to the outbox and the stopping flag.
        while (enet_host_service(server->host, &event, 5) > 0)
            handle_event(server, event);
    }
}

} // namespace

FakeGameServer::~FakeGameServer()
{
    stop_fake_server(this);
}

int start_fake_server(FakeGameServer* server, const FakeServerOptions& options)
{
    if (enet_initialize() != 0)
        return 1;
    ENetAddress address;
    enet_address_set_host(&address, "127.0.0.1");
    address.port = options.port;
    server->options = options;
    server->stopping = 0;
    server->outbox.clear();
    server->received.clear();
    server->connects = server->disconnects = server->connected = 0;
    server->host = create_net_host(&address, 8);
    if (!server->host)
        return 1;
    // With port 0 in the options the system chooses one, and the host's address holds the port
    // really bound.
    server->port = server->host->address.port;
    server->thread = std::thread(run_fake_server, server);
    return 0;
}

void stop_fake_server(FakeGameServer* server)
{
    server->stopping = 1;
    if (server->thread.joinable())
        server->thread.join();
    if (server->host) {
        enet_host_destroy(server->host);
        enet_deinitialize();
    }
    server->host = nullptr;
}

void send_from_fake_server(FakeGameServer* server, const Packet& packet)
{
    std::lock_guard<std::mutex> guard(server->lock);
    server->outbox.push_back(packet);
}

bool wait_for_fake_server(FakeGameServer* server, const std::function<bool(FakeGameServer&)>& check, int timeout_ms)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(server->lock);
            // The check runs before the deadline is tested, so it gets one try even with a
            // time-out of 0. It must not call send_from_fake_server, which would wait for the lock
            // held here.
            if (check(*server))
                return true;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

Packet make_map_start(uint32_t size)
{
    MapStart m = {};
    m.id = MSG_MAP_START;
    m.size = size;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&m);
    return Packet(bytes, bytes + sizeof m);
}

Packet make_map_chunk(const uint8_t* data, size_t length)
{
    Packet packet(1 + length);
    packet[0] = MSG_MAP_CHUNK;
    memcpy(packet.data() + 1, data, length);
    return packet;
}

std::vector<Packet> make_map_transfer(const std::vector<uint8_t>& compressed)
{
    std::vector<Packet> packets{make_map_start((uint32_t)compressed.size())};
    // With 1023 data bytes to a chunk, a stream of 2500 bytes gives chunks of 1023, 1023 and 454.
    // An empty stream gives the MapStart alone.
    for (size_t at = 0; at < compressed.size(); at += MAP_CHUNK_DATA_SIZE) {
        size_t length = std::min<size_t>(MAP_CHUNK_DATA_SIZE, compressed.size() - at);
        packets.push_back(make_map_chunk(compressed.data() + at, length));
    }
    return packets;
}

std::vector<uint8_t> compress_map(const std::vector<uint8_t>& stream)
{
    // compressBound is the worst case; compress then writes the real length into size, and the
    // buffer is cut to it.
    uLongf size = compressBound(stream.size());
    std::vector<uint8_t> out(size);
    compress(out.data(), &size, stream.data(), stream.size());
    out.resize(size);
    return out;
}

Packet make_state_data(uint8_t receiver, uint8_t team_0_blue, uint8_t team_1_green)
{
    StateData m = {};
    m.id = MSG_STATE_DATA;
    m.player = receiver;
    m.fog_color[0] = 0xFF;
    m.fog_color[1] = 0xE0;
    m.fog_color[2] = 0x80;
    // Colors are stored blue first: index 0 is blue, index 1 green. The channels not set here stay
    // 0.
    m.team_color[0][0] = team_0_blue;
    m.team_color[1][1] = team_1_green;
    m.mode = MODE_CTF;
    m.mode_part.ctf.capture_limit = 10;
    strcpy(m.team_name[0], "Blue");
    strcpy(m.team_name[1], "Green");
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&m);
    return Packet(bytes, bytes + sizeof m);
}

const std::vector<uint8_t>& get_small_compressed_map()
{
    // Compressed on the first call and shared by later ones.
    static const std::vector<uint8_t> map = compress_map(make_slab_map(40, 41, 0x7F336633));
    return map;
}

std::vector<Packet> make_join_script(uint8_t receiver)
{
    std::vector<Packet> script = make_map_transfer(get_small_compressed_map());
    script.push_back(make_state_data(receiver));
    return script;
}
