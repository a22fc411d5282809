#pragma once
// The players' vote to kick somebody: one vote at a time, open for 30
// calendar seconds. The tick loop ends it at its deadline and a new game
// clears it (end_expired_vote, clear_vote_kick); the
// removal of its target ends it too.
#include <cstdint>
#include <ctime>

constexpr int VOTE_VOTERS_SIZE = 31;
constexpr int VOTE_SECONDS = 30;

struct VoteKick {
    int32_t target;    // player id; -1 when no vote runs
    time_t deadline;   // calendar seconds: the start + 30
    int32_t yes_votes;
    int32_t voters[VOTE_VOTERS_SIZE]; // who voted yes, in order
};

extern VoteKick vote_kick;

// 1 while a vote against slot runs.
int is_vote_target(int32_t slot);

// A vote against target starts at now, when none runs; all peers are told
// (language text 90 with his name). 0 when it started, 1 when one ran.
int start_vote_kick(int32_t target, time_t now);

// A yes vote of sender in the running vote. A second vote by the same id
// counts nothing. Enough votes (2, or 0.4 of the connected players when
// that is more) kick the target; otherwise all peers hear how many are
// still needed (language text 45).
void count_yes_vote(int32_t sender);

// Yes votes needed with count connected players.
int32_t get_votes_needed(int32_t count);

// A running vote past its deadline ends with a Notice to every peer.
void end_expired_vote(time_t now);

// No vote runs (a new game).
void clear_vote_kick();
