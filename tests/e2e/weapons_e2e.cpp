// The gun on the real server: rounds fired while the trigger is held,
// reloads reported with WeaponReload, and the deaths that changing weapon
// or team costs.
#include "tests/e2e/game_server_fixture.h"

#include <chrono>

namespace {

class WeaponsE2e : public GameServerTest {
protected:
    void SetUp() override
    {
        GameServerTest::SetUp();
        start();
    }

    // Bot n's WeaponReload messages about its own player, after from.
    std::vector<std::vector<uint8_t>> get_reloads(int n, int player, size_t from)
    {
        std::vector<std::vector<uint8_t>> reloads;
        for (const BotMessage* m : find_with(n, MSG_WEAPON_RELOAD, 1, player, from))
            reloads.push_back(m->bytes);
        return reloads;
    }
};

using Clock = std::chrono::steady_clock;

} // namespace

// The rifle fires a round each half second while the trigger is held; its
// reload, announced to the players near him, fills the clip from the
// reserve after 2.5 s. The shotgun reloads one round each half second,
// and each round is told to him and to the players near him.
TEST_F(WeaponsE2e, FireAndReload)
{
    const int rifle = 2, shotgun = 3, near = 4;
    ASSERT_EQ(join(rifle, 0, WEAPON_SEMI), 0);
    ASSERT_EQ(join(shotgun, 0, WEAPON_SHOTGUN), 0);
    ASSERT_EQ(join(near, 0), 0);
    ASSERT_TRUE(walk_to({{rifle, 60.5f, 200.5f}, {shotgun, 62.5f, 200.5f}, {near, 64.5f, 200.5f}}));

    press_keys(rifle, INPUT_USE);
    press_keys(shotgun, INPUT_USE);
    service_for(2000);
    press_keys(rifle, 0);
    press_keys(shotgun, 0);
    size_t rifle_from = mark(rifle), near_from = mark(near), shotgun_from = mark(shotgun);
    const WeaponReload request{MSG_WEAPON_RELOAD, 0, 0, 0};
    Clock::time_point asked = Clock::now();
    bot_send(bot(rifle), &request, sizeof request);
    bot_send(bot(shotgun), &request, sizeof request);

    ASSERT_TRUE(wait_until([&] { return !get_reloads(rifle, slot(rifle), rifle_from).empty(); }));
    EXPECT_GE(Clock::now() - asked, std::chrono::milliseconds(2000));
    std::vector<uint8_t> done = get_reloads(rifle, slot(rifle), rifle_from)[0];
    EXPECT_EQ(done[2], 10);
    int fired = 10 + 50 - (done[2] + done[3]);
    EXPECT_GE(fired, 1);
    EXPECT_LE(fired, 8); // a loaded machine may take the release late
    // The request itself reached the player near him at once, as it was sent.
    std::vector<std::vector<uint8_t>> heard = get_reloads(near, slot(rifle), near_from);
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard[0], (std::vector<uint8_t>{MSG_WEAPON_RELOAD, (uint8_t)slot(rifle), 0, 0}));

    ASSERT_TRUE(wait_until([&] {
        std::vector<std::vector<uint8_t>> steps = get_reloads(shotgun, slot(shotgun), shotgun_from);
        return !steps.empty() && steps.back()[2] == 6;
    }));
    std::vector<std::vector<uint8_t>> steps = get_reloads(shotgun, slot(shotgun), shotgun_from);
    int shells = (int)steps.size();
    EXPECT_GE(shells, 1);
    EXPECT_LE(shells, 5);
    // One round a step from the reserve, as many steps as rounds fired.
    for (int i = 0; i < shells; i++) {
        EXPECT_EQ(steps[(size_t)i][2], 6 - shells + 1 + i);
        EXPECT_EQ(steps[(size_t)i][3], 48 - 1 - i);
    }
    EXPECT_EQ(get_reloads(near, slot(shotgun), near_from), steps);
}

// Changing weapon kills a living player (killer 0) and he comes back with
// the new weapon; changing team while dead costs no second death and he
// comes back on the new side, at its end of the map, still in time.
TEST_F(WeaponsE2e, ChangingWeaponOrTeamCostsALife)
{
    const int changer = 2, watcher = 3;
    ASSERT_EQ(join(changer, 0, WEAPON_SEMI), 0);
    ASSERT_EQ(join(watcher, 1), 0);
    int who = slot(changer);
    size_t from = mark(watcher);
    const ChangeWeapon weapon{MSG_CHANGE_WEAPON, 0, WEAPON_SHOTGUN};
    bot_send(bot(changer), &weapon, sizeof weapon);
    int kill = wait_for(watcher, MSG_KILL, from);
    ASSERT_GE(kill, 0);
    EXPECT_EQ(bot(watcher)->received[(size_t)kill].bytes,
              (std::vector<uint8_t>{MSG_KILL, (uint8_t)who, 0, KILL_WEAPON_CHANGE, 5}));
    Clock::time_point died = Clock::now();

    const ChangeTeam team{MSG_CHANGE_TEAM, 0, 1};
    bot_send(bot(changer), &team, sizeof team);
    const BotMessage* spawn = nullptr;
    ASSERT_TRUE(wait_until([&] {
        for (const BotMessage* m : find_bot_messages(bot(watcher), MSG_CREATE_PLAYER, from))
            if (m->bytes[1] == who)
                spawn = m;
        return spawn != nullptr;
    }, 15000));
    EXPECT_LT(Clock::now() - died, std::chrono::seconds(8));
    EXPECT_EQ(find_bot_messages(bot(watcher), MSG_KILL, from).size(), 1u);
    const std::vector<uint8_t>& created = spawn->bytes;
    EXPECT_EQ(created[2], WEAPON_SHOTGUN);
    EXPECT_EQ(created[3], 1);
    EXPECT_GE(get_message_float(created, 4), 386.0f);

    size_t alive_from = mark(watcher);
    const ChangeTeam back{MSG_CHANGE_TEAM, 0, 0};
    bot_send(bot(changer), &back, sizeof back);
    kill = wait_for(watcher, MSG_KILL, alive_from);
    ASSERT_GE(kill, 0);
    EXPECT_EQ(bot(watcher)->received[(size_t)kill].bytes,
              (std::vector<uint8_t>{MSG_KILL, (uint8_t)who, 0, KILL_TEAM_CHANGE, 5}));
}
