// The client's own code for the local player against the real server: a
// scripted client walks, fires, digs, builds, throws and chats, and a bot
// sees what the server makes of it.
#include "client/game/client_state.h"
#include "client/game/frame_loop.h"
#include "client/game/key_bindings.h"
#include "client/game/key_checks.h"
#include "engine/map/map_query.h"
#include "shared/clock.h"
#include "shared/messages.h"
#include "tests/e2e/game_server_fixture.h"
#include "tests/e2e/local_player/scripted_client.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>

namespace {

constexpr int OBSERVER = 2; // a bot of team 1
constexpr uint32_t LEFT = 1, RIGHT = 2;

class LocalPlayerE2e : public GameServerTest {
protected:
    void SetUp() override
    {
        GameServerTest::SetUp();
        start();
        ASSERT_EQ(join(OBSERVER, 1), 0);
        ASSERT_EQ(start_scripted_client(&client, "Scripted"), 0);
        join_client();
        client_slot = client_state.local_player;
    }

    void TearDown() override
    {
        stop_scripted_client(&client);
        GameServerTest::TearDown();
    }

    // Client frames, with the bots serviced between them, for seconds of the
    // game clock or until done holds; script runs before each frame with the
    // seconds passed. False when done never held.
    bool run_frames(double seconds, const std::function<void(double)>& script = nullptr,
                    const std::function<bool()>& done = nullptr)
    {
        read_clock();
        const double start = game_time;
        for (;;) {
            read_clock();
            const double t = game_time - start;
            if (done && done())
                return true;
            if (t >= seconds)
                return !done;
            if (script)
                script(t);
            run_scripted_frame(&client);
            for (auto& [n, b] : bots)
                bot_service(b.get(), 0);
        }
    }

    void hold(int code, int down = 1) { client.held[code] = (uint8_t)down; }
    static int key(int action) { return key_bindings.keys[action]; }

    // A key down for a few frames and up again.
    void tap(int code)
    {
        hold(code);
        run_frames(0.1);
        hold(code, 0);
        run_frames(0.05);
    }

    // Team 0 from the team menu, the rifle from the weapon menu.
    void join_client()
    {
        tap(key(ACTION_TEAM_1));
        ASSERT_EQ(client_state.team_menu_open, 0);
        ASSERT_EQ(client_state.weapon_menu_open, 1);
        tap(KEY_NUMBER_1);
        ASSERT_TRUE(run_frames(E2E_WAIT_MS / 1000.0, nullptr, [] { return get_local_player().alive != 0; }))
            << "no spawn after the join";
        ASSERT_EQ(screen_state, SCREEN_GAME);
        // Land and let the spawn's tool lock pass.
        run_frames(1.0);
    }

    // Takes a tool with its number key and waits out the switch.
    void take_tool(int number)
    {
        tap(KEY_NUMBER_1 + number);
        ASSERT_EQ(client_state.selected_tool, number);
        run_frames(0.7);
        ASSERT_EQ(get_local_player().tool, number) << "the hand-over after the switch";
    }

    // The BlockActions of the scripted client that the observer got.
    std::vector<const BotMessage*> block_actions(int action, size_t from)
    {
        std::vector<const BotMessage*> found;
        for (const BotMessage* m : find_with(OBSERVER, MSG_BLOCK_ACTION, 1, client_slot, from))
            if (m->bytes[2] == action)
                found.push_back(m);
        return found;
    }

    ScriptedClient client;
    int client_slot = -1;
};

int32_t get_message_int(const std::vector<uint8_t>& bytes, size_t offset)
{
    int32_t value = 0;
    if (offset + 4 <= bytes.size())
        memcpy(&value, bytes.data() + offset, 4);
    return value;
}

} // namespace

// Walking, running, jumping, crouching, sneaking and turning for ten
// seconds: the server never has to correct the client, and the others see
// the player where the client's prediction has him.
TEST_F(LocalPlayerE2e, AWalkWithJumpsAndCrouchesNeedsNoCorrection)
{
    const struct {
        double from, to;
        std::vector<int> actions;
        int turn; // mouse x movement per frame
    } course[] = {
        {0.0, 2.0, {ACTION_MOVE_FORWARD}, 0},
        {2.0, 3.5, {ACTION_MOVE_FORWARD, ACTION_MOVE_RIGHT}, 4},
        {3.5, 3.6, {ACTION_MOVE_FORWARD, ACTION_JUMP}, 0},
        {3.6, 5.0, {ACTION_MOVE_FORWARD}, -3},
        {5.0, 6.0, {ACTION_MOVE_FORWARD, ACTION_CROUCH}, 0},
        {6.0, 7.0, {ACTION_MOVE_BACKWARD}, 2},
        {7.0, 7.1, {ACTION_MOVE_LEFT, ACTION_SNEAK, ACTION_JUMP}, 0},
        {7.1, 8.0, {ACTION_MOVE_LEFT, ACTION_SNEAK}, 0},
        {8.0, 8.5, {ACTION_MOVE_FORWARD, ACTION_JUMP, ACTION_CROUCH}, 0},
        {8.5, 10.0, {ACTION_MOVE_FORWARD, ACTION_MOVE_LEFT}, -4},
    };
    client.corrections = 0;
    const float start[3] = {get_local_player().position[0], get_local_player().position[1], 0.0f};
    run_frames(10.0, [&](double t) {
        memset(client.held, 0, sizeof client.held);
        for (const auto& stretch : course) {
            if (t < stretch.from || t >= stretch.to)
                continue;
            for (int action : stretch.actions)
                hold(key(action));
            client.dx = stretch.turn;
        }
    });
    memset(client.held, 0, sizeof client.held);
    // At rest, the last report goes out within a second.
    run_frames(2.0);
    EXPECT_EQ(client.corrections, 0) << "the server corrected the client's position";
    const Player& me = get_local_player();
    EXPECT_GT(std::fabs(me.position[0] - start[0]) + std::fabs(me.position[1] - start[1]), 20.0f) << "he walked";
    ASSERT_TRUE(run_frames(3.0, nullptr, [&] {
        float entry[6];
        if (!get_latest_entry(OBSERVER, entry))
            return false;
        const int at = 4 + 24 * client_slot;
        const std::vector<const BotMessage*> updates = find_bot_messages(bot(OBSERVER), MSG_WORLD_UPDATE);
        const float x = get_message_float(updates.back()->bytes, at);
        const float y = get_message_float(updates.back()->bytes, at + 4);
        const float z = get_message_float(updates.back()->bytes, at + 8);
        return std::fabs(x - me.position[0]) < 0.1f && std::fabs(y - me.position[1]) < 0.1f &&
               std::fabs(z - me.position[2]) < 0.1f;
    })) << "the observer does not see him where the client has him";
}

// A bot in the client's aim: the client's own hit detection reports the
// shots, and the server hurts the bot, then kills him.
TEST_F(LocalPlayerE2e, ShotsAtABotInTheAimHitAndKill)
{
    const Player& me = get_local_player();
    ASSERT_TRUE(walk_to({{OBSERVER, me.position[0] + 8.0f, me.position[1]}}));
    const int victim = slot(OBSERVER);
    const size_t from = mark(OBSERVER);
    auto aim_at_torso = [&](double) {
        const Player& target = players[victim];
        const float torso[3] = {target.eye[0], target.eye[1], target.eye[2] + 0.8f};
        aim_scripted_client(&client, torso);
    };
    run_frames(0.5, aim_at_torso);
    client.buttons = LEFT;
    const bool killed = run_frames(10.0, aim_at_torso, [&] { return !find_with(OBSERVER, MSG_KILL, 1, victim, from).empty(); });
    client.buttons = 0;
    ASSERT_TRUE(killed) << "no kill";
    const std::vector<const BotMessage*> hits = find_bot_messages(bot(OBSERVER), MSG_HIT, from);
    ASSERT_FALSE(hits.empty()) << "the bot was hurt before he died";
    EXPECT_EQ(hits[0]->bytes[1], 100 - 49) << "a torso hit of the rifle";
    const BotMessage* kill = find_with(OBSERVER, MSG_KILL, 1, victim, from)[0];
    EXPECT_EQ(kill->bytes[2], client_slot);
    EXPECT_EQ(kill->bytes[3], KILL_BODY);
    EXPECT_LT(hits[0], kill);
}

TEST_F(LocalPlayerE2e, DiggingAndBuildingReachTheOthers)
{
    take_tool(TOOL_SPADE);
    const Player& me = get_local_player();
    const int x = (int)me.position[0] + 2, y = (int)me.position[1];
    const float ground[3] = {x + 0.5f, y + 0.5f, E2E_GROUND_Z + 0.5f};
    size_t from = mark(OBSERVER);
    client.buttons = RIGHT;
    const bool dug = run_frames(
        5.0, [&](double) { aim_scripted_client(&client, ground); },
        [&] { return !block_actions(BLOCK_DESTROY_COLUMN, from).empty(); });
    client.buttons = 0;
    ASSERT_TRUE(dug) << "no column destroyed";
    const BotMessage* dig = block_actions(BLOCK_DESTROY_COLUMN, from)[0];
    EXPECT_EQ(get_message_int(dig->bytes, 4), x);
    EXPECT_EQ(get_message_int(dig->bytes, 8), y);
    EXPECT_EQ(get_message_int(dig->bytes, 12), E2E_GROUND_Z);

    take_tool(TOOL_BLOCK);
    const int blocks = me.blocks;
    const float beside[3] = {me.eye[0] + 0.5f, me.eye[1] + 2.0f, E2E_GROUND_Z + 0.5f};
    run_frames(0.3, [&](double) { aim_scripted_client(&client, beside); });
    from = mark(OBSERVER);
    client.buttons = LEFT;
    run_frames(0.1, [&](double) { aim_scripted_client(&client, beside); });
    client.buttons = 0;
    ASSERT_TRUE(run_frames(5.0, nullptr, [&] { return !block_actions(BLOCK_BUILD, from).empty(); })) << "no block built";
    const BotMessage* build = block_actions(BLOCK_BUILD, from)[0];
    const int bx = get_message_int(build->bytes, 4), by = get_message_int(build->bytes, 8);
    EXPECT_EQ(get_message_int(build->bytes, 12), E2E_GROUND_Z - 1);
    EXPECT_LE(std::abs(bx - (int)beside[0]), 1);
    EXPECT_LE(std::abs(by - (int)beside[1]), 1);
    // The server's answer built the block in the client's own map too.
    ASSERT_TRUE(run_frames(5.0, nullptr, [&] { return is_voxel_solid(bx, by, E2E_GROUND_Z - 1) != 0; }));
    EXPECT_EQ(me.blocks, blocks - 1);
}

TEST_F(LocalPlayerE2e, AGrenadeAndAChatLineReachTheOthers)
{
    take_tool(TOOL_GRENADE);
    Player& me = get_local_player();
    const float far_up[3] = {me.eye[0] + 20.0f, me.eye[1], me.eye[2] - 10.0f};
    size_t from = mark(OBSERVER);
    client.buttons = LEFT;
    run_frames(1.0, [&](double) { aim_scripted_client(&client, far_up); });
    ASSERT_NE(me.tool_timer, 0.0) << "the pin is pulled";
    client.buttons = 0;
    // The fuse the throw takes: what is left of it in the frame of the throw.
    float fuse = 0.0f;
    for (int frame = 0; frame < 10 && me.grenades == FULL_GRENADES; frame++) {
        const double fuse_end = me.tool_timer;
        run_scripted_frame(&client);
        fuse = (float)(fuse_end - game_time);
    }
    ASSERT_EQ(me.grenades, FULL_GRENADES - 1) << "thrown on release";
    ASSERT_TRUE(run_frames(5.0, nullptr, [&] { return !find_with(OBSERVER, MSG_GRENADE_THROW, 1, client_slot, from).empty(); }));
    const BotMessage* thrown = find_with(OBSERVER, MSG_GRENADE_THROW, 1, client_slot, from)[0];
    EXPECT_EQ(get_message_float(thrown->bytes, 4), fuse) << "the client's fuse, passed on";
    EXPECT_GT(fuse, 1.5f);
    EXPECT_LT(fuse, 2.1f);

    from = mark(OBSERVER);
    for (char c : std::string("thello from the client\r"))
        client.typed.push_back(c);
    ASSERT_TRUE(run_frames(5.0, nullptr, [&] { return !find_with(OBSERVER, MSG_CHAT_MESSAGE, 1, client_slot, from).empty(); }))
        << "no chat line";
    const BotMessage* line = find_with(OBSERVER, MSG_CHAT_MESSAGE, 1, client_slot, from)[0];
    EXPECT_EQ(line->bytes[2], CHAT_ALL);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(line->bytes.data() + 3)), "hello from the client");
}
