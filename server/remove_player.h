#pragma once
// Freeing a player slot: the one way a slot becomes free again.

#include <cstdint>

constexpr int32_t REMOVE_LEAVE = 0; // he disconnected
constexpr int32_t REMOVE_KICK = 1;
constexpr int32_t REMOVE_BAN = 2;

// A slot that is not connected is left alone. A kick remembers his address
// (admission ignores it until the next kick), a ban adds it to the ban list;
// both reset his peer and tell all peers; a leave is only reported to the
// operator. Then the slot is freed with everything it still had going (keys,
// grenades, its map transfer), and a joined player's departure goes to all
// peers as PlayerLeft.
void remove_player(int32_t mode, int32_t slot);
