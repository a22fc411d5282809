#pragma once
// A scripted game server for tests of the client: an ENet host on loopback,
// serviced on a thread of its own. It admits (or refuses) every connection,
// sends each new peer a script of packets, sends more packets on request,
// and records what the client sends.
#include <enet/enet.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

using Packet = std::vector<uint8_t>;

struct FakeServerOptions {
    uint16_t port = 0;          // 0: an ephemeral port
    uint32_t refuse_with = 0;   // disconnect data for every connection (97, 98); 0 admits
    std::vector<Packet> script; // sent to each admitted peer in order, right after its connect
    // When set, a peer that acknowledges nothing for this long is dropped.
    uint32_t peer_timeout_ms = 0;
};

struct FakeGameServer {
    ENetHost* host = nullptr;
    uint16_t port = 0;
    FakeServerOptions options;
    std::thread thread;
    std::atomic<int> stopping{0};
    std::mutex lock;
    std::vector<Packet> outbox;
    std::vector<Packet> received; // packets from clients, in order
    int connects = 0;
    int disconnects = 0;
    int connected = 0; // peers connected now

    ~FakeGameServer();
};

// 0 when the server runs.
int start_fake_server(FakeGameServer* server, const FakeServerOptions& options);
void stop_fake_server(FakeGameServer* server);
// Queues a packet for every connected peer (sent reliably on channel 0).
void send_from_fake_server(FakeGameServer* server, const Packet& packet);
// Waits up to timeout_ms for check, which runs under the server's lock.
bool wait_for_fake_server(FakeGameServer* server, const std::function<bool(FakeGameServer&)>& check,
                          int timeout_ms);

// Packets of the map transfer.
Packet make_map_start(uint32_t size);
Packet make_map_chunk(const uint8_t* data, size_t length);
// MapStart with the stream's size, then its chunks of at most 1023 bytes.
std::vector<Packet> make_map_transfer(const std::vector<uint8_t>& compressed);
std::vector<uint8_t> compress_map(const std::vector<uint8_t>& stream);
// A capture-the-flag StateData for receiver, team 0 blue and team 1 green.
Packet make_state_data(uint8_t receiver, uint8_t team_0_blue = 196, uint8_t team_1_green = 196);
// A small generated map (flat ground), compressed, and the whole connect
// sequence for receiver: MapStart, chunks, StateData.
const std::vector<uint8_t>& get_small_compressed_map();
std::vector<Packet> make_join_script(uint8_t receiver);
