#include "server/hits.h"
#include "server/server_config.h"
#include "server/state_messages.h"
#include "shared/clock.h"
#include "shared/player.h"
#include "shared/player_movement.h"
#include "tests/server/server_harness.h"

#include <cmath>
#include <cstring>

namespace {

// Two joined players, 0 and 1, side by side; a third bot watches unjoined.
class StateMessagesTest : public ServerHarnessTest {
protected:
    void SetUp() override
    {
        ServerHarnessTest::SetUp();
        start();
        ASSERT_EQ(join_harness_bot(&harness, &bots[0], 2, 0), 0);
        ASSERT_EQ(join_harness_bot(&harness, &bots[1], 3, 0), 0);
        ASSERT_EQ(connect_harness_bot(&harness, &bots[2], 4), 0);
    }

    // Sends record from bot 0 and ticks until bot 1 got a message of its id
    // after what it had; the index, or -1 when none came within wait_ms.
    int relay(const void* record, size_t length, int wait_ms = 2000)
    {
        size_t from = bots[1].received.size();
        int id = static_cast<const uint8_t*>(record)[0];
        bot_send_raw(&bots[0], record, length);
        int found = -1;
        run_harness_until(&harness, {}, [&] {
            for (size_t i = from; i < bots[1].received.size(); i++)
                if (bots[1].received[i].id == id)
                    return (found = (int)i) >= 0;
            return false;
        }, wait_ms);
        return found;
    }

    // Sends a position report and returns the correction it drew, if any.
    bool send_position(float x, float y, float z, float* corrected)
    {
        size_t from = bots[0].received.size();
        const PositionData report{MSG_POSITION_DATA, {}, x, y, z};
        bot_send(&bots[0], &report, sizeof report);
        bool answered = run_harness_until(&harness, {}, [&] {
            return !find_bot_messages(&bots[0], MSG_POSITION_DATA, from).empty();
        }, 1500); // a correction under load can take a while; a taken report waits it out
        if (answered)
            memcpy(corrected, find_bot_messages(&bots[0], MSG_POSITION_DATA, from)[0]->bytes.data() + 4, 12);
        return answered;
    }
};

} // namespace

// What a player passes on carries his own slot, whatever byte 1 said.
TEST_F(StateMessagesTest, RelaysCarryTheSendersSlot)
{
    const InputData input{MSG_INPUT_DATA, 7, {}, INPUT_LEFT, {}};
    const SetTool tool{MSG_SET_TOOL, 9, TOOL_SPADE};
    const ColorMessage color{MSG_BLOCK_COLOR, 31, 0x10, 0x20, 0x30};
    for (const auto& [record, length] : {std::pair<const void*, size_t>{&input, sizeof input},
                                         {&tool, sizeof tool}, {&color, sizeof color}}) {
        int at = relay(record, length);
        ASSERT_GE(at, 0);
        EXPECT_EQ(bots[1].received[at].bytes.size(), length);
        EXPECT_EQ(bots[1].received[at].bytes[1], 0);
        EXPECT_EQ(memcmp(bots[1].received[at].bytes.data() + 2, (const uint8_t*)record + 2, length - 2), 0);
    }
    EXPECT_EQ(players[0].key_left, 1);
    EXPECT_EQ(players[0].tool, TOOL_SPADE);
    EXPECT_EQ(players[0].block_color, 0x302010u);
    // Nobody relays to an unjoined peer, and not back to the sender.
    EXPECT_TRUE(find_bot_messages(&bots[2], MSG_INPUT_DATA).empty());
    EXPECT_TRUE(find_bot_messages(&bots[0], MSG_INPUT_DATA).empty());
}

TEST_F(StateMessagesTest, PositionWithinThreeIsTakenElseCorrected)
{
    // Settled on the ground first, so the ticks run while waiting move him no more.
    run_harness_for(&harness, {}, 1000);
    const float start[3] = {players[0].position[0], players[0].position[1], players[0].position[2]};
    float corrected[3];
    const struct {
        float dx, dz;
        bool taken;
    } cases[] = {{3.0f, 0.0f, true}, {-3.0f, 3.0f, true}, {3.01f, 0.0f, false}, {NAN, 0.0f, false},
                 {INFINITY, 0.0f, false}, {0.0f, -3.5f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dx);
        memcpy(players[0].position, start, sizeof start);
        bool answered = send_position(start[0] + c.dx, start[1], start[2] + c.dz, corrected);
        EXPECT_EQ(answered, !c.taken);
        if (c.taken) {
            EXPECT_EQ(players[0].position[0], start[0] + c.dx);
            EXPECT_EQ(players[0].position[2], start[2] + c.dz);
        } else {
            EXPECT_EQ(corrected[0], players[0].position[0]);
            EXPECT_EQ(corrected[2], players[0].position[2]);
        }
    }
    EXPECT_TRUE(find_bot_messages(&bots[1], MSG_POSITION_DATA).empty());

    // The map's box holds even within the tolerance.
    players[0].position[0] = 1.0f;
    EXPECT_TRUE(send_position(-0.5f, start[1], start[2], corrected));
    EXPECT_EQ(players[0].position[0], 1.0f);
}

// A view vector without a horizontal part (or not finite) is ignored, so no
// NaN reaches the WorldUpdate.
TEST_F(StateMessagesTest, DegenerateViewVectorsAreIgnored)
{
    const float before[3] = {players[0].forward[0], players[0].forward[1], players[0].forward[2]};
    for (const OrientationData& o : {OrientationData{MSG_ORIENTATION_DATA, {}, 0.0f, 0.0f, 1.0f},
                                     OrientationData{MSG_ORIENTATION_DATA, {}, 5e-5f, 5e-5f, -1.0f},
                                     OrientationData{MSG_ORIENTATION_DATA, {}, NAN, 1.0f, 0.0f},
                                     OrientationData{MSG_ORIENTATION_DATA, {}, 5e-5f, 0.0f, 0.0f},
                                     OrientationData{MSG_ORIENTATION_DATA, {}, 3e38f, 3e38f, 0.0f}})
        bot_send(&bots[0], &o, sizeof o);
    size_t from = bots[1].received.size();
    ASSERT_TRUE(run_harness_until(&harness, {}, [&] {
        return find_bot_messages(&bots[1], MSG_WORLD_UPDATE, from).size() >= 3;
    }));
    EXPECT_EQ(memcmp(players[0].forward, before, sizeof before), 0);
    const std::vector<uint8_t>& update = find_bot_messages(&bots[1], MSG_WORLD_UPDATE, from).back()->bytes;
    ASSERT_EQ(update.size(), sizeof(WorldUpdate));
    WorldUpdate w;
    memcpy(&w, update.data(), sizeof w);
    for (int k = 0; k < 6; k++)
        EXPECT_TRUE(std::isfinite((&w.entries[0].x)[k]));
    EXPECT_EQ(w.entries[0].forward_x, before[0]);
    // Only living players fill their entry.
    EXPECT_NE(w.entries[1].x, 0.0f);
    EXPECT_EQ(w.entries[2].x, 0.0f);

    const OrientationData ok{MSG_ORIENTATION_DATA, {}, 0.6f, 0.0f, 0.8f};
    bot_send(&bots[0], &ok, sizeof ok);
    run_harness_until(&harness, {}, [&] { return players[0].forward[0] == 0.6f; });
    EXPECT_EQ(players[0].forward[2], 0.8f);
}

// The view vector's length must not widen the aim test nor speed up the
// walk: only its direction is kept.
TEST_F(StateMessagesTest, ViewVectorLengthChangesNeitherAimNorWalk)
{
    const float direction[3] = {0.8f, 0.0f, -0.6f};
    const float up[3] = {-0.6f, 0.0f, -0.8f}; // z grows downward
    Player& shooter = players[0];
    shooter.key_forward = 1;
    const Player start = shooter;
    frame_time = 1.0 / 60.0;
    float walked_with_unit[3] = {};
    for (float scale : {1.0f, 1e-4f, 1000.0f}) {
        SCOPED_TRACE(scale);
        shooter = start;
        const OrientationData o{MSG_ORIENTATION_DATA, {}, direction[0] * scale, direction[1] * scale,
                                direction[2] * scale};
        handle_orientation_data(0, &o);
        EXPECT_NEAR(std::sqrt(shooter.forward[0] * shooter.forward[0] + shooter.forward[1] * shooter.forward[1] +
                              shooter.forward[2] * shooter.forward[2]),
                    1.0f, 1e-6f);

        // A head 10 ahead on the line of sight is hit; 5 above that line is not.
        Player victim = players[1];
        for (int k = 0; k < 3; k++)
            victim.eye[k] = shooter.eye[k] + 10.0f * direction[k];
        EXPECT_EQ(check_hit_aim(victim, shooter, HIT_HEAD), 1);
        for (int k = 0; k < 3; k++)
            victim.eye[k] += 5.0f * up[k];
        EXPECT_EQ(check_hit_aim(victim, shooter, HIT_HEAD), 0);

        for (int i = 0; i < 30; i++)
            move_player(0);
        const float walked[3] = {shooter.position[0] - start.position[0], shooter.position[1] - start.position[1],
                                 shooter.position[2] - start.position[2]};
        if (scale == 1.0f)
            memcpy(walked_with_unit, walked, sizeof walked);
        EXPECT_GT(walked[0], 0.1f);
        for (int k = 0; k < 3; k++)
            EXPECT_FLOAT_EQ(walked[k], walked_with_unit[k]);
    }
    shooter = start;
    shooter.key_forward = 0;
}

TEST_F(StateMessagesTest, CrouchEmptyGunAndReloadRules)
{
    Player& p = players[0];
    const InputData crouch{MSG_INPUT_DATA, 0, {}, INPUT_CROUCH, {}};
    const InputData stand{MSG_INPUT_DATA, 0, {}, 0, {}};
    float z = p.position[2];
    ASSERT_GE(relay(&crouch, sizeof crouch), 0);
    EXPECT_FLOAT_EQ(p.position[2], z + 0.9f);
    ASSERT_GE(relay(&crouch, sizeof crouch), 0); // unchanged bit: no second move
    EXPECT_FLOAT_EQ(p.position[2], z + 0.9f);
    ASSERT_GE(relay(&stand, sizeof stand), 0);
    EXPECT_FLOAT_EQ(p.position[2], z);

    p.clip = 0;
    const InputData fire{MSG_INPUT_DATA, 0, {}, INPUT_USE, {}};
    int at = relay(&fire, sizeof fire);
    ASSERT_GE(at, 0);
    EXPECT_EQ(p.key_use, 0);
    EXPECT_EQ(bots[1].received[at].bytes[4], INPUT_USE);

    const WeaponReload reload{MSG_WEAPON_RELOAD, 5, 0, 0};
    p.weapon = WEAPON_SEMI;
    // The rifle's reload is heard within 32 in x and y of his eye.
    memcpy(players[1].position, p.position, sizeof p.position);
    memcpy(players[1].eye, p.eye, sizeof p.eye);
    at = relay(&reload, sizeof reload);
    ASSERT_GE(at, 0);
    EXPECT_EQ(bots[1].received[at].bytes, (std::vector<uint8_t>{MSG_WEAPON_RELOAD, 0, 0, 0}));
    EXPECT_GT(p.reload_end_time, game_time);
    const SetTool spade{MSG_SET_TOOL, 0, TOOL_SPADE};
    ASSERT_GE(relay(&spade, sizeof spade), 0);
    EXPECT_EQ(p.reload_end_time, 0.0);
    const SetTool no_tool{MSG_SET_TOOL, 0, 4};
    EXPECT_LT(relay(&no_tool, sizeof no_tool, 300), 0);
    EXPECT_EQ(p.tool, TOOL_SPADE);
}

// FogColor only from an administrator; it reaches every peer, the unjoined
// too, and later StateData carries it.
TEST_F(StateMessagesTest, FogColorOnlyFromAnAdministrator)
{
    const ColorMessage fog{MSG_FOG_COLOR, 3, 1, 2, 3};
    EXPECT_LT(relay(&fog, sizeof fog, 300), 0);
    EXPECT_EQ(server_fog_color[0], 127);
    players[0].admin = 1;
    ASSERT_GE(relay(&fog, sizeof fog), 0);
    ASSERT_TRUE(run_harness_until(&harness, {}, [&] { return !find_bot_messages(&bots[2], MSG_FOG_COLOR).empty(); }));
    EXPECT_EQ(find_bot_messages(&bots[2], MSG_FOG_COLOR)[0]->bytes, (std::vector<uint8_t>{MSG_FOG_COLOR, 0, 1, 2, 3}));
    BotClient late;
    ASSERT_EQ(connect_harness_bot(&harness, &late, 5), 0);
    const std::vector<uint8_t>& state = find_bot_messages(&late, MSG_STATE_DATA)[0]->bytes;
    EXPECT_EQ(state[2], 1);
    EXPECT_EQ(state[4], 3);
    bot_abandon(&late);
    server_fog_color[0] = server_fog_color[1] = server_fog_color[2] = 127;
}
