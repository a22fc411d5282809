#include "server/server_state.h"
#include "server/vote_kick.h"

#include <gtest/gtest.h>

namespace {

// Every test starts and ends with no vote and no players, whatever an
// assertion cut short.
class VoteKickTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset()
    {
        player_count = 0;
        vote_kick = VoteKick{-1, 0, 0, {}};
    }
};

} // namespace

TEST_F(VoteKickTest, NeedsTwoOrFourTenthsOfTheConnectedPlayers)
{
    const int32_t cases[][2] = {{0, 2}, {1, 2}, {5, 2}, {7, 2}, {8, 3}, {10, 4}, {31, 12}, {32, 12}};
    for (const auto& c : cases)
        EXPECT_EQ(get_votes_needed(c[0]), c[1]) << c[0] << " players";
}

// More yes votes than the voter table holds never write past it (a count
// that no 32-player game reaches, forced here through the player count).
TEST_F(VoteKickTest, VoterTableIsBounded)
{
    player_count = 200;
    ASSERT_EQ(start_vote_kick(0, 1000), 0);
    EXPECT_EQ(start_vote_kick(1, 1000), 1); // one vote at a time
    for (int round = 0; round < 2; round++)
        for (int32_t sender = 0; sender < 32; sender++)
            count_yes_vote(sender);
    EXPECT_EQ(vote_kick.yes_votes, VOTE_VOTERS_SIZE);
    EXPECT_EQ(vote_kick.target, 0);
    EXPECT_EQ(vote_kick.deadline, 1030);
    for (int i = 0; i < VOTE_VOTERS_SIZE; i++)
        EXPECT_EQ(vote_kick.voters[i], i);
}
