/*
 * Both vote steps do nothing and leave all state unchanged.
 */
#include "server/pending_steps.h"

void end_expired_vote(time_t)
{
}

void clear_vote_kick()
{
}
