// The client's copy of the map against the real server's: a bot records
// every message the server sends it while other players build, dig, cut
// pillars loose, blast the ground and dig at air; the client's own loading
// poller and its in-game seam then take those messages in order, one game
// frame each, and the map it ends with is a fresh download's.
#include "tests/e2e/game_server_fixture.h"

#include "client/game/client_config.h"
#include "client/game/client_events.h"
#include "client/game/client_state.h"
#include "client/game/frame_loop.h"
#include "client/game/game_messages.h"
#include "client/game/loading_screen.h"
#include "client/game/voxel_models.h"
#include "client/game/world_objects.h"
#include "engine/map/map_stream.h"
#include "engine/platform/sound.h"
#include "shared/clock.h"

#include <cmath>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

using ClientReplayE2e = GameServerTest;

int debris_sounds = 0;

void count_debris(const char* path, int, const float*)
{
    debris_sounds += path && strcmp(path, "wav/debris.wav") == 0;
}

void queue_message(const BotMessage& m)
{
    ENetEvent event{};
    event.type = ENET_EVENT_TYPE_RECEIVE;
    event.packet = enet_packet_create(m.bytes.data(), m.bytes.size(), 0);
    queue_client_event(&event);
}

// The client in this process takes the bot's messages: the loading poller
// up to the StateData, then every later message through the seam with a
// game frame of the world objects after each.
bool replay_as_client(const BotClient* recorder, MapVoxels* out)
{
    clear_client_state();
    snprintf(client_config.name, sizeof client_config.name, "replay");
    screen_state = SCREEN_LOADING;
    size_t i = 0;
    while (i < recorder->received.size() && recorder->received[i].id != MSG_MAP_START)
        i++;
    for (; i < recorder->received.size(); i++) {
        queue_message(recorder->received[i]);
        if (recorder->received[i].id == MSG_STATE_DATA)
            break;
    }
    poll_loading_messages(0);
    if (screen_state != SCREEN_TEAM_SELECT)
        return false;
    frame_time = 1.0 / 60.0;
    for (i++; i < recorder->received.size(); i++) {
        const std::vector<uint8_t>& bytes = recorder->received[i].bytes;
        apply_game_message(bytes.data(), bytes.size());
        game_time += frame_time;
        update_objects();
    }
    for (int frame = 0; frame < 10; frame++)
        update_objects();
    std::vector<uint8_t> now(get_map_stream_size());
    copy_map_stream(now.data(), now.size());
    return describe_map_stream(now, out);
}

} // namespace

TEST_F(ClientReplayE2e, TheClientsMapFollowsTheServers)
{
    start();
    const int recorder = 2, builder = 3, thrower = 4, newcomer = 5;
    ASSERT_EQ(join(recorder, 0), 0);
    ASSERT_EQ(join(builder, 0), 0);
    ASSERT_EQ(join(thrower, 1), 0);
    const SetTool block_tool{MSG_SET_TOOL, 0, TOOL_BLOCK};
    bot_send(bot(builder), &block_tool, sizeof block_tool);

    auto act = [&](int action, int x, int y, int z) { act_slowly(builder, action, x, y, z); };
    const int g = E2E_GROUND_Z;
    // A pillar cut at its foot falls; an arch cut at its top leaves two.
    for (int z = g - 1; z >= g - 5; z--)
        act(BLOCK_BUILD, 300, 300, z);
    act(BLOCK_DESTROY, 300, 300, g - 1);
    for (int z = g - 1; z >= g - 3; z--) {
        act(BLOCK_BUILD, 310, 300, z);
        act(BLOCK_BUILD, 312, 300, z);
    }
    act(BLOCK_BUILD, 311, 300, g - 3);
    act(BLOCK_DESTROY, 311, 300, g - 3);
    // A post with an arm, dug away under the post: both fall.
    act(BLOCK_BUILD, 320, 300, g - 1);
    act(BLOCK_BUILD, 320, 300, g - 2);
    act(BLOCK_BUILD, 321, 300, g - 2);
    act(BLOCK_DESTROY_COLUMN, 320, 300, g);
    // Digs into the ground, at air, inside the ground; a destroy at air.
    act(BLOCK_DESTROY_COLUMN, 330, 300, g + 1);
    act(BLOCK_DESTROY_COLUMN, 332, 300, g - 10);
    act(BLOCK_DESTROY_COLUMN, 334, 300, g + 10);
    act(BLOCK_DESTROY, 336, 300, g - 20);

    // Two grenades dropped at the thrower's feet.
    ASSERT_TRUE(look_along(thrower, 0.001f, 0.0f, 1.0f));
    size_t before_blasts = mark(recorder);
    for (int n = 0; n < 2; n++) {
        const GrenadeThrow throw_down{MSG_GRENADE_THROW, 0, {}, 1.0f, 0, 0, 0, 0, 0, 0};
        bot_send(bot(thrower), &throw_down, sizeof throw_down);
        service_for(300);
    }
    ASSERT_TRUE(wait_until([&] {
        return find_with(recorder, MSG_BLOCK_ACTION, 2, BLOCK_DESTROY_CUBE, before_blasts).size() == 2;
    }));
    const BlockAction last{MSG_BLOCK_ACTION, 0, BLOCK_DESTROY, 0, 340, 300, g - 20};
    size_t before_last = mark(recorder);
    bot_send(bot(builder), &last, sizeof last);
    ASSERT_GE(wait_for(recorder, MSG_BLOCK_ACTION, before_last), 0);
    service_for(E2E_QUIET_MS);

    ASSERT_EQ(load(newcomer), 0);
    std::vector<uint8_t> columns;
    ASSERT_EQ(get_bot_map(bot(newcomer), &columns), 0);
    MapVoxels fresh;
    ASSERT_TRUE(describe_map_stream(columns, &fresh));
    // The edits took place: the pillar and the post are gone, the arch's
    // sides stand.
    EXPECT_EQ(fresh.solid[300 * 512 + 300] >> (g - 3) & 1, 0u);
    EXPECT_EQ(fresh.solid[300 * 512 + 321] >> (g - 2) & 1, 0u);
    EXPECT_EQ(fresh.solid[300 * 512 + 310] >> (g - 3) & 1, 1u);

    // The client loads its models from the run folder.
    char saved[4096];
    ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
    ASSERT_EQ(chdir(KMR_BIN_DIR), 0);
    set_sound_observer(count_debris);
    MapVoxels replayed;
    bool described = replay_as_client(bot(recorder), &replayed);
    set_sound_observer(nullptr);
    clear_world_objects();
    free_models();
    clear_client_events();
    ASSERT_EQ(chdir(saved), 0);
    ASSERT_TRUE(described);
    EXPECT_GE(debris_sounds, 2) << "the loose pieces fell as debris";
    std::string first;
    EXPECT_EQ(count_map_differences(replayed, fresh, &first), 0) << first;
}
