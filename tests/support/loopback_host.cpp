/*
 * Runs an ENet host on its own thread and keeps a copy of what arrives for the test thread to look
 * at. Once started, the thread alone services the host: it records each event, then calls the
 * test's callbacks. The two threads share the event list under the lock and the stop and pause
 * flags as atomics, so the host itself needs no lock until it is destroyed after the join.
 */
#include "tests/support/loopback_host.h"

#include "shared/net_host.h"

#include <chrono>

static void record_loopback_event(LoopbackHost* loopback, const ENetEvent& event)
{
    LoopbackEvent record{event.type, event.data, event.peer ? event.peer->address.host : 0, {}};
    if (event.type == ENET_EVENT_TYPE_RECEIVE) {
        // The bytes are copied because the service loop destroys the packet right after the
        // callback.
        record.bytes.assign(event.packet->data, event.packet->data + event.packet->dataLength);
        record.channel = event.channelID;
        record.flags = event.packet->flags;
    }
    std::lock_guard<std::mutex> guard(loopback->lock);
    loopback->events.push_back(std::move(record));
}

static void run_loopback_host(LoopbackHost* loopback)
{
    while (!loopback->stopping) {
        if (loopback->pause_asked) {
            // Set only here, outside servicing and callbacks, so a caller that sees it knows both
            // have ended.
            loopback->paused = 1;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        ENetEvent event;
        while (enet_host_service(loopback->host, &event, 5) > 0) {
            // Recorded before the callback, so a waiting test may see the event before on_event
            // has run for it.
            record_loopback_event(loopback, event);
            if (loopback->on_event)
                loopback->on_event(loopback, event);
            if (event.type == ENET_EVENT_TYPE_RECEIVE)
                enet_packet_destroy(event.packet);
            if (loopback->pause_asked || loopback->stopping)
                break;
        }
        if (loopback->on_tick)
            loopback->on_tick(loopback);
    }
}

int start_loopback_host(LoopbackHost* loopback, const char* address, size_t peer_count, uint16_t port)
{
    ENetAddress own;
    if (enet_address_set_host(&own, address) != 0)
        return 1;
    own.port = port;
    loopback->host = create_net_host(&own, peer_count);
    if (!loopback->host)
        return 1;
    loopback->port = loopback->host->address.port;
    // Started last, so the thread finds host and port already set.
    loopback->thread = std::thread(run_loopback_host, loopback);
    return 0;
}

void stop_loopback_host(LoopbackHost* loopback)
{
    // Join before destroying, as the thread may still be inside enet_host_service. A second call,
    // such as the destructor's after an explicit stop, finds nothing left to do.
    loopback->stopping = 1;
    if (loopback->thread.joinable())
        loopback->thread.join();
    if (loopback->host)
        enet_host_destroy(loopback->host);
    loopback->host = nullptr;
}

void pause_loopback_host(LoopbackHost* loopback)
{
    loopback->pause_asked = 1;
    // Without a running thread nobody would set paused, hence the joinable test. Calling this from
    // a callback would wait for itself.
    while (loopback->thread.joinable() && !loopback->paused)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// A test that stops early still ends the thread before the host goes away.
LoopbackHost::~LoopbackHost()
{
    stop_loopback_host(this);
}

int wait_for_loopback_event(LoopbackHost* loopback, ENetEventType type, int timeout_ms, size_t from)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        {
            // Locked for one scan at a time, so the host's thread can append between scans. The
            // scan precedes the deadline check, so a time-out of 0 still looks once.
            std::lock_guard<std::mutex> guard(loopback->lock);
            for (size_t i = from; i < loopback->events.size(); i++)
                if (loopback->events[i].type == type)
                    return (int)i;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

std::vector<LoopbackEvent> get_loopback_events(LoopbackHost* loopback)
{
    std::lock_guard<std::mutex> guard(loopback->lock);
    return loopback->events;
}
