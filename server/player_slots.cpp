/*
 * Answers questions about entries of the shared players array and resets them in bulk, with slot
 * numbers from callers range-checked before they index it.
 */
#include "server/player_slots.h"

#include "shared/player.h"
#include "shared/game_numbers.h"

#include <enet/enet.h>

int get_peer_player(const ENetPeer* peer)
{
    if (!peer || !peer->data)
        return -1;
    // The peer's data points to the slot number instead of holding it, so that number must stay in
    // memory as long as the peer refers to it.
    int32_t slot = *static_cast<const int32_t*>(peer->data);
    return slot >= 0 && slot < MAX_PLAYERS ? slot : -1;
}

void free_all_player_slots()
{
    for (Player& player : players)
        player.connected = 0;
}

void reset_player_slots()
{
    for (Player& player : players) {
        player.team = TEAM_NONE;
        player.score = 0;
    }
}

int is_player_slot_connected(int32_t slot)
{
    // As unsigned, -1 becomes 4294967295, so one comparison refuses negative and too large slots
    // before players is indexed.
    return (uint32_t)slot < (uint32_t)MAX_PLAYERS && players[slot].connected ? 1 : 0;
}

void lower_spam_counts()
{
    // A count of 1 or 2 goes below 0, which gives that player a little
    // more room before the next kick.
    for (Player& player : players)
        if (player.spam_count > 0)
            player.spam_count -= 3;
}

uint32_t get_player_address(int32_t slot)
{
    if (!is_player_slot_connected(slot) || !players[slot].peer)
        return 0;
    return static_cast<const ENetPeer*>(players[slot].peer)->address.host;
}

const char* get_player_name(int32_t slot)
{
    return (uint32_t)slot < (uint32_t)MAX_PLAYERS ? players[slot].name : "";
}
