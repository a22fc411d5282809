#include "server/pending_steps.h"

#include "server/peer_send.h"
#include "server/vote_kick.h"
#include "shared/messages.h"

void end_expired_vote(time_t now)
{
    if (vote_kick.target < 0 || now <= vote_kick.deadline)
        return;
    const Notice failed{MSG_NOTICE, MESSAGE_NO_PLAYER, 91};
    send_to_all_peers(&failed, sizeof failed);
    vote_kick.target = -1;
}

void clear_vote_kick()
{
    vote_kick.target = -1;
    vote_kick.yes_votes = 0;
}

void update_grenades()
{
}
