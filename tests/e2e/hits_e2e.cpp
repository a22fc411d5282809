// Hits on the real server: what it refuses, damage to a survivor, kills
// with their kill types, respawn delays and scores.
#include "tests/e2e/game_server_fixture.h"

#include <chrono>
#include <functional>

namespace {

constexpr int SHOOTER = 2; // team 0, rifle
constexpr int ENEMY = 3;   // team 1
constexpr int MATE = 4;    // team 0
constexpr float LINE_Y = 256.5f;
constexpr float SHOOTER_X = 250.5f, ENEMY_X = 260.5f, MATE_X = 270.5f;

// The three stand on one line along x on the flat ground; the shooter looks
// along it, so both others are under his aim.
class HitsE2e : public GameServerTest {
protected:
    void SetUp() override
    {
        GameServerTest::SetUp();
        start();
        ASSERT_EQ(join(SHOOTER, 0), 0);
        ASSERT_EQ(join(ENEMY, 1), 0);
        ASSERT_EQ(join(MATE, 0), 0);
        ASSERT_TRUE(walk_to({{SHOOTER, SHOOTER_X, LINE_Y}, {ENEMY, ENEMY_X, LINE_Y}, {MATE, MATE_X, LINE_Y}}));
        ASSERT_TRUE(look_along(SHOOTER, 1.0f, 0.0f, 0.0f));
        press_keys(SHOOTER, INPUT_USE);
    }

    // The shooter reports a hit with this victim byte and part; returns
    // the Hit and Kill messages bot observer got before the shooter's
    // next message, a BlockColor, reached it.
    std::vector<BotMessage> hit(int victim_byte, int part, int observer)
    {
        size_t from = mark(observer);
        const HitReport report{MSG_HIT, (uint8_t)victim_byte, (uint8_t)part};
        bot_send_raw(bot(SHOOTER), &report, sizeof report);
        const ColorMessage marker{MSG_BLOCK_COLOR, 0, ++marker_blue, 0, 0};
        bot_send(bot(SHOOTER), &marker, sizeof marker);
        std::vector<BotMessage> got;
        bool marked = wait_until([&] {
            const std::vector<BotMessage>& all = bot(observer)->received;
            for (size_t i = from; i < all.size(); i++)
                if (all[i].id == MSG_BLOCK_COLOR && all[i].bytes[2] == marker_blue)
                    return true;
            return false;
        });
        EXPECT_TRUE(marked);
        const std::vector<BotMessage>& all = bot(observer)->received;
        for (size_t i = from; i < all.size(); i++) {
            if (all[i].id == MSG_BLOCK_COLOR && all[i].bytes[2] == marker_blue)
                break;
            if (all[i].id == MSG_HIT || all[i].id == MSG_KILL)
                got.push_back(all[i]);
        }
        return got;
    }

    // Bot n's CreatePlayer for player after index from, waiting up to
    // timeout_ms; nullptr at the time-out.
    const BotMessage* wait_for_spawn(int n, int player, size_t from, int timeout_ms)
    {
        wait_until([&] { return !find_with(n, MSG_CREATE_PLAYER, 1, player, from).empty(); }, timeout_ms);
        std::vector<const BotMessage*> spawns = find_with(n, MSG_CREATE_PLAYER, 1, player, from);
        return spawns.empty() ? nullptr : spawns[0];
    }

    uint8_t marker_blue = 0;
};

} // namespace

// Each refused hit changes one thing of a hit that counts: nothing reaches
// the victim, and the hit that follows the table still counts.
TEST_F(HitsE2e, RefusedHitsTable)
{
    const struct {
        const char* name;
        std::function<void()> arrange, restore;
        int victim; // bot number, or -1 for an out-of-range byte
        int part;
    } cases[] = {
        {"trigger not held", [&] { press_keys(SHOOTER, 0); }, [&] { press_keys(SHOOTER, INPUT_USE); }, ENEMY,
         HIT_TORSO},
        {"victim byte 32", [] {}, [] {}, -1, HIT_TORSO},
        {"part 5", [] {}, [] {}, ENEMY, 5},
        {"team-mate who removed no block", [] {}, [] {}, MATE, HIT_TORSO},
        {"129 away in x", [&] { ASSERT_TRUE(walk_to({{SHOOTER, ENEMY_X - 129.0f, LINE_Y}})); },
         [&] { ASSERT_TRUE(walk_to({{SHOOTER, SHOOTER_X, LINE_Y}})); }, ENEMY, HIT_TORSO},
        {"aim 2.1 off", [&] { ASSERT_TRUE(walk_to({{ENEMY, ENEMY_X, LINE_Y + 2.1f}})); },
         [&] { ASSERT_TRUE(walk_to({{ENEMY, ENEMY_X, LINE_Y}})); }, ENEMY, HIT_TORSO},
        {"spade blow with the gun in hand", [] {}, [] {}, ENEMY, HIT_MELEE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        int observer = c.victim < 0 ? ENEMY : c.victim;
        int victim_byte = c.victim < 0 ? 32 : slot(c.victim);
        EXPECT_TRUE(hit(victim_byte, c.part, observer).empty());
        c.restore();
    }
    std::vector<BotMessage> counted = hit(slot(ENEMY), HIT_TORSO, ENEMY);
    ASSERT_EQ(counted.size(), 1u);
    EXPECT_EQ(counted[0].id, MSG_HIT);
}

// A survivor learns his health and where the shot came from; a head shot
// kills; a team-mate can be hit just after he removed a block on his own
// half, for no score; the spade kills by melee. The dead come back after
// the delay of capture the flag, at their own end of the map.
TEST_F(HitsE2e, DamageKillsAndScores)
{
    float shooter_at[6];
    ASSERT_TRUE(get_latest_entry(SHOOTER, shooter_at));
    std::vector<BotMessage> survivor = hit(slot(ENEMY), HIT_TORSO, ENEMY);
    ASSERT_EQ(survivor.size(), 1u);
    const std::vector<uint8_t>& h = survivor[0].bytes;
    ASSERT_EQ(h.size(), sizeof(Hit));
    EXPECT_EQ(h[0], MSG_HIT);
    EXPECT_EQ(h[1], 100 - 49);
    EXPECT_EQ(h[2], 1);
    EXPECT_EQ(get_message_float(h, 4), shooter_at[0]);
    EXPECT_EQ(get_message_float(h, 8), shooter_at[1]);

    // The team-mate digs on his own half (x below 256) with the block tool.
    const SetTool block_tool{MSG_SET_TOOL, 0, TOOL_BLOCK};
    bot_send(bot(MATE), &block_tool, sizeof block_tool);
    size_t before_dig = mark(MATE);
    const BlockAction dig{MSG_BLOCK_ACTION, 0, BLOCK_DESTROY, 0, 100, 300, E2E_GROUND_Z};
    bot_send(bot(MATE), &dig, sizeof dig);
    ASSERT_GE(wait_for(MATE, MSG_BLOCK_ACTION, before_dig), 0);
    std::vector<BotMessage> mate_hit = hit(slot(MATE), HIT_TORSO, MATE);
    ASSERT_EQ(mate_hit.size(), 1u);
    EXPECT_EQ(mate_hit[0].bytes[1], 51);
    size_t before_kills = mark(ENEMY), shooter_before_kills = mark(SHOOTER);
    auto mate_killed = std::chrono::steady_clock::now();
    std::vector<BotMessage> head = hit(slot(MATE), HIT_HEAD, MATE);
    ASSERT_EQ(head.size(), 1u);
    const uint8_t shooter_slot = (uint8_t)slot(SHOOTER);
    EXPECT_EQ(head[0].bytes, (std::vector<uint8_t>{MSG_KILL, (uint8_t)slot(MATE), shooter_slot, KILL_HEAD, 5}));

    const SetTool spade{MSG_SET_TOOL, 0, TOOL_SPADE};
    bot_send(bot(SHOOTER), &spade, sizeof spade);
    std::vector<BotMessage> blow = hit(slot(ENEMY), HIT_MELEE, ENEMY);
    ASSERT_EQ(blow.size(), 1u);
    EXPECT_EQ(blow[0].bytes, (std::vector<uint8_t>{MSG_KILL, (uint8_t)slot(ENEMY), shooter_slot, KILL_MELEE, 5}));
    // Every peer hears of both deaths.
    EXPECT_EQ(find_bot_messages(bot(ENEMY), MSG_KILL, before_kills).size(), 2u);

    // Respawn times are whole calendar seconds: 4 to 5 s after the death.
    const BotMessage* spawn = wait_for_spawn(SHOOTER, slot(MATE), shooter_before_kills, 15000);
    ASSERT_NE(spawn, nullptr);
    EXPECT_GE(std::chrono::steady_clock::now() - mate_killed, std::chrono::milliseconds(3500));
    spawn = wait_for_spawn(SHOOTER, slot(ENEMY), shooter_before_kills, 15000);
    ASSERT_NE(spawn, nullptr);
    EXPECT_GE(get_message_float(spawn->bytes, 4), 386.0f);

    // Only the enemy's death scored.
    ASSERT_EQ(load(9), 0);
    EXPECT_EQ(get_listed_score(9, shooter_slot), 1);
}
