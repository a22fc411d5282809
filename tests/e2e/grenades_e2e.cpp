// Grenades on the real server: throws passed on from the server's own eye
// with the fuse it runs, explosions that hurt, spare team-mates and cut the
// map the same way for everybody.
#include "tests/e2e/game_server_fixture.h"

#include <cmath>

namespace {

class GrenadesE2e : public GameServerTest {
protected:
    std::vector<const BotMessage*> find_blasts(int n, size_t from)
    {
        return find_with(n, MSG_BLOCK_ACTION, 2, BLOCK_DESTROY_CUBE, from);
    }
};

GrenadeThrow make_throw(float fuse)
{
    return GrenadeThrow{MSG_GRENADE_THROW, 0, {}, fuse, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f};
}

} // namespace

// A player has three grenades: the others get three throws, each from his
// eye as the server has it, with the fuse the server runs (a fuse that is
// not a number or over 3 s runs 3 s, a negative one none), and all three
// explode. The one without a fuse goes off at once and kills its thrower.
TEST_F(GrenadesE2e, ThrowsAndFuses)
{
    const int thrower = 2, watcher = 3;
    start();
    ASSERT_EQ(join(thrower, 0), 0);
    ASSERT_EQ(join(watcher, 1), 0);
    float eye[6];
    ASSERT_TRUE(get_own_position(thrower, eye));
    // He fell from his spawn point onto the ground; the throws start from where he came to rest.
    ASSERT_TRUE(wait_until([&] {
        float before[6];
        get_latest_entry(thrower, before);
        service_for(200);
        return get_latest_entry(thrower, eye) && eye[2] == before[2];
    }));
    size_t from = mark(watcher);
    for (float fuse : {NAN, 10.0f, -5.0f, 1.0f}) {
        const GrenadeThrow g = make_throw(fuse);
        bot_send(bot(thrower), &g, sizeof g);
    }
    ASSERT_TRUE(wait_until([&] { return find_blasts(watcher, from).size() == 3; }));
    std::vector<const BotMessage*> throws = find_bot_messages(bot(watcher), MSG_GRENADE_THROW, from);
    ASSERT_EQ(throws.size(), 3u);
    const float fuses[3] = {3.0f, 3.0f, 0.0f};
    for (size_t i = 0; i < 3; i++) {
        const std::vector<uint8_t>& b = throws[i]->bytes;
        EXPECT_EQ(b[1], slot(thrower));
        EXPECT_EQ(get_message_float(b, 4), fuses[i]);
        for (int k = 0; k < 3; k++)
            EXPECT_EQ(get_message_float(b, 8 + 4 * (size_t)k), eye[k]);
        // His view (+x at a spawn of team 0) plus his motion, not the claim.
        EXPECT_EQ(get_message_float(b, 20), 1.0f);
        EXPECT_EQ(get_message_float(b, 24), 0.0f);
    }
    for (const BotMessage* blast : find_blasts(watcher, from))
        EXPECT_EQ(blast->bytes[1], slot(thrower));
    std::vector<const BotMessage*> kills = find_bot_messages(bot(watcher), MSG_KILL, from);
    ASSERT_EQ(kills.size(), 1u);
    EXPECT_EQ(kills[0]->bytes,
              (std::vector<uint8_t>{MSG_KILL, (uint8_t)slot(thrower), (uint8_t)slot(thrower), KILL_GRENADE, 5}));
}

// A grenade that lands at its thrower's feet kills him, hurts an enemy ten
// units away (who learns where it was) and spares a team-mate three units
// away; the cube it cuts out of the ground is the same in the map of a
// player who applied every edit and in a newcomer's download.
TEST_F(GrenadesE2e, ExplosionHurtsSparesAndCuts)
{
    const int thrower = 2, mate = 3, enemy = 4, newcomer = 5;
    start();
    ASSERT_EQ(join(thrower, 0), 0);
    ASSERT_EQ(join(mate, 0), 0);
    ASSERT_EQ(join(enemy, 1), 0);
    ASSERT_TRUE(walk_to({{thrower, 250.5f, 256.5f}, {mate, 250.5f, 259.5f}, {enemy, 260.5f, 256.5f}}));
    // Nearly straight down: the grenade drops to the ground and has stopped
    // bouncing well before its fuse ends.
    ASSERT_TRUE(look_along(thrower, 0.001f, 0.0f, 1.0f));
    size_t enemy_from = mark(enemy), mate_from = mark(mate);
    const GrenadeThrow g = make_throw(2.5f);
    bot_send(bot(thrower), &g, sizeof g);

    ASSERT_TRUE(wait_until([&] { return !find_blasts(enemy, enemy_from).empty(); }));
    service_for(E2E_QUIET_MS);
    const std::vector<uint8_t>& blast = find_blasts(enemy, enemy_from)[0]->bytes;
    int32_t cell[3];
    memcpy(cell, blast.data() + 4, 12);
    EXPECT_EQ(blast[1], slot(thrower));
    EXPECT_EQ(cell[0], 250);
    EXPECT_EQ(cell[1], 256);
    EXPECT_EQ(cell[2], E2E_GROUND_Z - 1);

    std::vector<const BotMessage*> kills = find_bot_messages(bot(enemy), MSG_KILL, enemy_from);
    ASSERT_EQ(kills.size(), 1u);
    EXPECT_EQ(kills[0]->bytes[1], slot(thrower));
    EXPECT_EQ(kills[0]->bytes[2], slot(thrower));
    std::vector<const BotMessage*> hits = find_bot_messages(bot(enemy), MSG_HIT, enemy_from);
    ASSERT_EQ(hits.size(), 1u);
    const std::vector<uint8_t>& h = hits[0]->bytes;
    // trunc(4096 / d^2) at a little over ten units.
    EXPECT_GE(h[1], 100 - 41);
    EXPECT_LE(h[1], 100 - 35);
    EXPECT_EQ(h[2], 1);
    EXPECT_LT(std::fabs(get_message_float(h, 4) - 250.5f), 0.5f);
    EXPECT_LT(std::fabs(get_message_float(h, 8) - 256.5f), 0.5f);
    EXPECT_TRUE(find_bot_messages(bot(mate), MSG_HIT, mate_from).empty());

    ASSERT_EQ(load(newcomer), 0);
    std::vector<uint8_t> columns;
    ASSERT_EQ(get_bot_map(bot(newcomer), &columns), 0);
    MapVoxels fresh, replayed;
    ASSERT_TRUE(describe_map_stream(columns, &fresh));
    EXPECT_EQ(fresh.solid[256 * 512 + 250] >> E2E_GROUND_Z & 1, 0u);
    EXPECT_EQ(fresh.solid[256 * 512 + 250] >> (E2E_GROUND_Z + 1) & 1, 1u);
    ASSERT_EQ(replay_bot_map(bot(enemy), &replayed), 0);
    std::string first;
    EXPECT_EQ(count_map_differences(replayed, fresh, &first), 0) << first;
}
