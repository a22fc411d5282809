// The players' vote to kick, against the real server: the threshold, which
// votes count, the time-out, and a target who leaves.
#include "tests/e2e/chat_fixture.h"

#include <chrono>

namespace {

// A kick notice for slot among bot n's messages from index from on.
bool got_kick_notice(const BotClient* bot, int slot, size_t from = 0)
{
    for (const BotMessage* m : find_bot_messages(bot, MSG_PLAYER_NOTICE, from))
        if (m->bytes == std::vector<uint8_t>{MSG_PLAYER_NOTICE, (uint8_t)slot, TEXT_PLAYER_KICKED})
            return true;
    return false;
}

class VoteThresholdE2e : public ChatTest, public testing::WithParamInterface<int> {};

} // namespace

// Bot 2 starts the vote and watches; bots 3.. vote; the last bot is the
// target. Some players only connected: the threshold counts them too.
TEST_P(VoteThresholdE2e, EnoughDistinctLowerCaseYesVotesKick)
{
    const int count = GetParam();
    const int needed = count == 5 ? 2 : 3;
    const int target_bot = 1 + count;
    start();
    for (int n = 2; n < target_bot; n++) {
        std::string name = "p";
        name += std::to_string(n);
        if (n <= 2 + needed)
            ASSERT_EQ(join(n, n % 2, WEAPON_SEMI, name.c_str()), 0);
        else
            ASSERT_EQ(load(n), 0);
    }
    ASSERT_EQ(join(target_bot, 0, WEAPON_SEMI, "target"), 0);
    const int target = slot(target_bot);

    size_t from = mark(2);
    chat(2, CHAT_ALL, "/votekick " + std::to_string(target));
    ASSERT_TRUE(wait_until([&] { return !server_texts(2, from).empty(); }));
    EXPECT_EQ(server_texts(2, from), std::vector<std::string>{language_text(TEXT_VOTE_STARTED, "target")});
    // The text to all peers reaches those without a team too.
    ASSERT_TRUE(wait_until([&] { return !server_texts(target_bot - 1, 0).empty(); }));

    // The starter's command is no vote, and a second vote cannot start.
    chat(2, CHAT_ALL, "/votekick " + std::to_string(slot(3)));
    settle(2, 3);
    // One yes from bot 3, then what does not count: his second yes, and an
    // upper-case Y.
    chat(3, CHAT_ALL, "/y");
    chat(3, CHAT_ALL, "/yes");
    chat(4, CHAT_ALL, "/Y");
    settle(3, 2);
    settle(4, 2);
    for (int voter = 4; voter < 2 + needed; voter++) {
        chat(voter, CHAT_ALL, "/yes please");
        settle(voter, 2);
    }
    std::vector<std::string> expected = {language_text(TEXT_VOTE_STARTED, "target")};
    for (int left = needed - 1; left > 0; left--)
        expected.push_back(language_text(TEXT_VOTES_NEEDED, left));
    EXPECT_EQ(server_texts(2, from), expected);
    EXPECT_FALSE(got_kick_notice(bot(2), target));

    // Any word that begins with the lower-case yes letter is a yes vote.
    chat(2 + needed, CHAT_ALL, "/yikes");
    ASSERT_TRUE(wait_until([&] { return got_kick_notice(bot(2), target); }));
    EXPECT_GE(wait_for(2, MSG_PLAYER_LEFT, from), 0);
    EXPECT_EQ(server_texts(2, from), expected);
    bot_abandon(bot(target_bot));
    EXPECT_EQ(try_connect_from(target_bot), CONNECT_UNANSWERED);
}

INSTANTIATE_TEST_SUITE_P(FiveAndEightPlayers, VoteThresholdE2e, testing::Values(5, 8));

using VoteKickE2e = ChatTest;

// Thirty seconds without enough votes: a Notice to everybody, and the next
// vote starts from no votes.
TEST_F(VoteKickE2e, UnansweredVoteFailsWithANotice)
{
    start();
    ASSERT_EQ(join(2, 0), 0);
    ASSERT_EQ(join(3, 0), 0);
    ASSERT_EQ(join(4, 1, WEAPON_SEMI, "target"), 0);
    size_t from = mark(2);
    chat(2, CHAT_ALL, "/votekick " + std::to_string(slot(4)));
    ASSERT_TRUE(wait_until([&] { return !server_texts(2, from).empty(); }));
    auto started = std::chrono::steady_clock::now();
    chat(3, CHAT_ALL, "/y");
    int failed = wait_for(2, MSG_NOTICE, from, 45000);
    ASSERT_GE(failed, 0);
    EXPECT_GT(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), 25.0);
    EXPECT_EQ(bot(2)->received[(size_t)failed].bytes, (std::vector<uint8_t>{MSG_NOTICE, MESSAGE_NO_PLAYER, TEXT_VOTE_FAILED}));
    EXPECT_GE(wait_for(4, MSG_NOTICE, 0), 0);
    EXPECT_EQ(server_texts(2, from), (std::vector<std::string>{language_text(TEXT_VOTE_STARTED, "target"), language_text(TEXT_VOTES_NEEDED, 1)}));

    // No vote runs: a yes is nothing. A new vote counts from nothing.
    size_t after = mark(2);
    chat(3, CHAT_ALL, "/y");
    settle(3, 2);
    EXPECT_TRUE(server_texts(2, after).empty());
    chat(2, CHAT_ALL, "/votekick " + std::to_string(slot(4)));
    chat(3, CHAT_ALL, "/y");
    ASSERT_TRUE(wait_until([&] { return server_texts(2, after).size() == 2; }));
    EXPECT_EQ(server_texts(2, after), (std::vector<std::string>{language_text(TEXT_VOTE_STARTED, "target"), language_text(TEXT_VOTES_NEEDED, 1)}));
    EXPECT_FALSE(got_kick_notice(bot(2), slot(4)));
}

// Leaving is no kick, unless a vote against him runs.
TEST_F(VoteKickE2e, TargetWhoLeavesCountsAsKicked)
{
    start();
    ASSERT_EQ(join(2, 0), 0);
    ASSERT_EQ(join(3, 0), 0);
    ASSERT_EQ(join(4, 1, WEAPON_SEMI, "target"), 0);
    ASSERT_EQ(join(5, 1, WEAPON_SEMI, "leaver"), 0);
    int target = slot(4);
    bot_close(bot(5));
    ASSERT_GE(wait_for(2, MSG_PLAYER_LEFT, 0), 0);
    EXPECT_NE(wait_for_output(&server, message_of(TEXT_PLAYER_LEFT, "leaver"), E2E_WAIT_MS), std::string::npos);
    EXPECT_TRUE(find_bot_messages(bot(2), MSG_PLAYER_NOTICE).empty());
    EXPECT_EQ(try_connect_from(5), CONNECT_ADMITTED);

    size_t from = mark(2);
    chat(2, CHAT_ALL, "/votekick " + std::to_string(target));
    ASSERT_TRUE(wait_until([&] { return !server_texts(2, from).empty(); }));
    bot_close(bot(4));
    ASSERT_TRUE(wait_until([&] { return got_kick_notice(bot(2), target, from); }));
    EXPECT_GE(wait_for(2, MSG_PLAYER_LEFT, from), 0);
    EXPECT_NE(wait_for_output(&server, message_of(TEXT_PLAYER_KICKED, "target"), E2E_WAIT_MS), std::string::npos);
    EXPECT_EQ(try_connect_from(4), CONNECT_UNANSWERED);

    // The vote ended with him: another can start.
    size_t after = mark(2);
    chat(2, CHAT_ALL, "/votekick " + std::to_string(slot(3)));
    ASSERT_TRUE(wait_until([&] { return !server_texts(2, after).empty(); }));
    EXPECT_EQ(server_texts(2, after), std::vector<std::string>{language_text(TEXT_VOTE_STARTED, "bot")});
}
