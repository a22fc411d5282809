#include "server/vote_kick.h"

#include "server/chat.h"
#include "server/peer_send.h"
#include "server/remove_player.h"
#include "server/server_state.h"
#include "shared/language.h"
#include "shared/player.h"

VoteKick vote_kick = {-1, 0, 0, {}};

int is_vote_target(int32_t slot)
{
    return vote_kick.target >= 0 && vote_kick.target == slot;
}

int start_vote_kick(int32_t target, time_t now)
{
    if (vote_kick.target >= 0 || target < 0 || target >= MAX_PLAYERS)
        return 1;
    vote_kick.deadline = now + VOTE_SECONDS;
    vote_kick.target = target;
    vote_kick.yes_votes = 0;
    send_server_text_to_all(get_language_string(TEXT_VOTE_STARTED, players[target].name));
    return 0;
}

int32_t get_votes_needed(int32_t count)
{
    int32_t share = (int32_t)((float)count * 0.4f);
    return share > 2 ? share : 2;
}

void count_yes_vote(int32_t sender)
{
    if (vote_kick.target < 0)
        return;
    for (int32_t i = 0; i < vote_kick.yes_votes && i < VOTE_VOTERS_SIZE; i++)
        if (vote_kick.voters[i] == sender)
            return;
    // A vote that cannot be recorded could be cast again, so it is not
    // counted; with at most 32 players the kick comes long before.
    if (vote_kick.yes_votes >= VOTE_VOTERS_SIZE)
        return;
    vote_kick.yes_votes++;
    int32_t needed = get_votes_needed(player_count);
    // At least: the player count may have fallen since the last vote.
    if (vote_kick.yes_votes >= needed) {
        remove_player(REMOVE_KICK, vote_kick.target);
        return;
    }
    vote_kick.voters[vote_kick.yes_votes - 1] = sender;
    send_server_text_to_all(get_language_string(TEXT_VOTES_NEEDED, needed - vote_kick.yes_votes));
}

void end_expired_vote(time_t now)
{
    if (vote_kick.target < 0 || now <= vote_kick.deadline)
        return;
    const Notice failed{MSG_NOTICE, MESSAGE_NO_PLAYER, TEXT_VOTE_FAILED};
    send_to_all_peers(&failed, sizeof failed);
    vote_kick.target = -1;
}

void clear_vote_kick()
{
    vote_kick.target = -1;
    vote_kick.yes_votes = 0;
}
