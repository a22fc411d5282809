#pragma once
// A small ENet host on a loopback address and an ephemeral port, serviced on
// a thread of its own, for tests of the client side of the protocol. It
// records every event; a test adds behaviour through on_event and on_tick,
// which run on the host's thread.
#include <enet/enet.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

struct LoopbackEvent {
    ENetEventType type;
    uint32_t data;    // connect or disconnect data
    uint32_t address; // the peer's IPv4 address as ENet holds it
    std::vector<uint8_t> bytes;
    uint8_t channel = 0; // of a received packet
    uint32_t flags = 0;  // the received packet's ENet flags
};

struct LoopbackHost {
    ENetHost* host = nullptr;
    uint16_t port = 0;
    std::function<void(LoopbackHost*, const ENetEvent&)> on_event;
    std::function<void(LoopbackHost*)> on_tick;

    std::thread thread;
    std::atomic<int> stopping{0};
    std::atomic<int> pause_asked{0};
    std::atomic<int> paused{0};
    std::mutex lock;
    std::vector<LoopbackEvent> events;

    ~LoopbackHost();
};

// 0 when the host runs; set on_event and on_tick before. Port 0 takes an
// ephemeral port.
int start_loopback_host(LoopbackHost* loopback, const char* address = "127.0.0.1", size_t peer_count = 8,
                        uint16_t port = 0);
void stop_loopback_host(LoopbackHost* loopback);
// Stops servicing for good, so the host answers nothing from now on; returns
// once the host's thread has stopped servicing.
void pause_loopback_host(LoopbackHost* loopback);
// Index of the first recorded event of that type at or after from, waiting up
// to timeout_ms; -1 at the time-out.
int wait_for_loopback_event(LoopbackHost* loopback, ENetEventType type, int timeout_ms, size_t from = 0);
std::vector<LoopbackEvent> get_loopback_events(LoopbackHost* loopback);
