#pragma once
#include <enet/enet.h>

// The connection's events as the client's pollers take them. While the name
// prompt is up nobody polls, so the host is serviced there and its events
// wait in a queue; the pollers take the queued events first, then service
// the host without waiting.

// Services client_host without waiting and keeps every event for later.
void queue_client_events();

// Puts one event at the end of the queue, as if the host had reported it;
// the queue owns its packet from then on. Tests and replays feed the
// pollers this way.
void queue_client_event(const ENetEvent* event);

// The next event: a queued one, else one from client_host (time-out 0).
// 1 with *event filled, 0 when there is none.
int take_client_event(ENetEvent* event);

// Drops the queued events (their packets are destroyed).
void clear_client_events();
