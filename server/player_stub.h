// TEMPORARY: replaced by shared/player.h at merge
#pragma once
#include <cstdint>

constexpr int MAX_PLAYERS = 32;
constexpr int PLAYER_NAME_SIZE = 16;

// The few fields of a player slot that start-up, the tick loop and the
// console touch.
struct Player {
    int32_t team;
    int32_t connected;
    int32_t score;
    int32_t id;
    int32_t admin;
    int32_t spam_count;
    void* peer;
    char name[PLAYER_NAME_SIZE];
};

inline Player players[MAX_PLAYERS];
