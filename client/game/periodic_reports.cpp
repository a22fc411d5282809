/*
 * Compares the living local player's position and view direction with the values last sent, and
 * reports each on its own timer. A send stores both the value and the next allowed time, so a slow
 * drift adds up until it passes the threshold.
 */
#include "client/game/periodic_reports.h"

#include <cstring>

#include "client/game/client_state.h"
#include "client/game/local_messages.h"
#include "shared/clock.h"
#include "shared/geometry.h"
#include "shared/player.h"

namespace {

constexpr float POSITION_CHANGE = 0.03f;
constexpr float FORWARD_CHANGE = 0.005f;
constexpr double POSITION_INTERVAL = 1.0;
constexpr double FORWARD_INTERVAL = 0.1;

} // namespace

void send_periodic_reports()
{
    const int32_t local = client_state.local_player;
    if (local < 0 || local >= MAX_PLAYERS || !players[local].alive)
        return;
    const Player& p = players[local];
    ClientState& s = client_state;
    if (exceeds_axis_distance(p.position, s.last_sent_position, POSITION_CHANGE) && s.next_position_send < game_time) {
        send_position_data(p.position);
        memcpy(s.last_sent_position, p.position, sizeof s.last_sent_position);
        // The interval runs from the send: a change 0.4 seconds after one waits until a full
        // second has passed.
        s.next_position_send = game_time + POSITION_INTERVAL;
    }
    if (exceeds_axis_distance(p.forward, s.last_sent_forward, FORWARD_CHANGE) && s.next_orientation_send < game_time) {
        send_orientation_data(p.forward);
        memcpy(s.last_sent_forward, p.forward, sizeof s.last_sent_forward);
        s.next_orientation_send = game_time + FORWARD_INTERVAL;
    }
}
