/*
 * Holds ENet events in a first-in, first-out queue, so that those collected by queue_client_events
 * reach take_client_event before newer ones from the host.
 */
#include "client/game/client_events.h"

#include <deque>

#include "client/game/client_state.h"

namespace {

std::deque<ENetEvent> queued_events;

} // namespace

void queue_client_events()
{
    if (!client_state.client_host)
        return;
    ENetEvent event;
    while (enet_host_service(client_state.client_host, &event, 0) > 0)
        queued_events.push_back(event);
}

void queue_client_event(const ENetEvent* event)
{
    if (event)
        queued_events.push_back(*event);
}

int take_client_event(ENetEvent* event)
{
    if (!queued_events.empty()) {
        *event = queued_events.front();
        queued_events.pop_front();
        return 1;
    }
    if (!client_state.client_host)
        return 0;
    return enet_host_service(client_state.client_host, event, 0) > 0 ? 1 : 0;
}

void clear_client_events()
{
    // Only received events carry a packet. An event already taken has left the queue, so its
    // packet is the taker's to destroy.
    for (ENetEvent& event : queued_events)
        if (event.type == ENET_EVENT_TYPE_RECEIVE && event.packet)
            enet_packet_destroy(event.packet);
    queued_events.clear();
}
