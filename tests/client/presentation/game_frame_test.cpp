/*
 * Renders whole game frames of a small test map and finds the sky, the gun, the block outline, the
 * capture bar and the scoreboard by their colours on the screen. GameFrameTest adds a wall, a red
 * stripe and a gun model to the shared drawing fixture; its tests set player and client state,
 * call render_game and search the pixels. ToolHandOverTest adds a real local ENet connection, so
 * the messages that a frame sends can be read back in order. One test calls draw_other_players
 * directly and must lock the frame itself.
 */
#include "client/presentation/game_frame.h"

#include "client/presentation/ground_light.h"
#include "client/presentation/players_and_objects.h"
#include "engine/map/map_query.h"
#include "engine/platform/keyboard.h"
#include "shared/messages.h"
#include "shared/net_host.h"
#include "tests/client/presentation/drawing_fixture.h"
#include "tests/support/loopback_host.h"

namespace {

// The top byte of a map colour is its shade; lit_color takes it apart from the RGB below.
constexpr uint32_t WALL = 0x7F2040C0, STRIPE = 0x7FE02020, GROUND = 0x7F60A040;
constexpr uint32_t GUN = 0xFF00FF;
// A wall across the map at y 220..223 from z 29 down, on ground at z 60;
// columns x 255 and 256 of the wall are red.
constexpr int WALL_Y = 220, WALL_TOP = 29;

class GameFrameTest : public DrawingTest {
protected:
    void SetUp() override
    {
        // The base set-up empties model_table, so the gun can be installed only after it.
        DrawingTest::SetUp();
        load_test_map(make_map_stream(
            [](int, int y) { return y >= WALL_Y && y < WALL_Y + 4 ? solid_bits(WALL_TOP, 64) : solid_bits(60, 64); },
            [](int x, int y, int) { return y >= WALL_Y && y < WALL_Y + 4 ? (x == 255 || x == 256 ? STRIPE : WALL) : GROUND; }));
        install_box(MODEL_SEMI, 4, 10, 4, 2, 5, 2, GUN);
    }

    // A map voxel's colour as the world view draws it up close.
    static uint32_t lit_color(int x, int y, int z)
    {
        // Shade 0x7F equals the 127 passed as the scale below, so the colour goes through the same
        // scaling step as the other map colours.
        uint32_t word = 0;
        EXPECT_TRUE(get_voxel_color(x, y, z, &word));
        return scale_color_by_shade(word & 0xFFFFFF, word >> 24, 127.0f);
    }

    // Distance from the first to the last match on the row, both included; a gap between them
    // counts as part of the span.
    static int span_on_row(int y, uint32_t color, int tolerance)
    {
        ScreenBox box = find_color(color, tolerance, 0, y, FRAME_W - 1, y);
        return box.empty() ? 0 : box.right - box.left + 1;
    }
};

TEST_F(GameFrameTest, LookingLevelTheSkyIsFogAndTheCentreTheVoxelAhead)
{
    place_local_player(256.5f, WALL_Y - 2.5f, 30.5f, 0, 1);
    client_state.not_joined = 1; // spectating: the world without the HUD
    render_game();
    // Z grows downwards, so the wall top at 29 is 1.5 above the eye at 30.5. At 2.5 units and a
    // focal length of 400 it rises 1.5 / 2.5 * 400 = 240 rows above the centre, to row 60, well
    // below row 0.
    EXPECT_EQ(find_color(FOG_RGB, 0, 0, 0, FRAME_W - 1, 0).count, FRAME_W) << "row 0 looks over the wall";
    EXPECT_TRUE(near_color(pixel(400, 300), lit_color(256, WALL_Y, 30), 2));
    EXPECT_EQ(client_state.relight_counter, 1);
}

TEST_F(GameFrameTest, ScopedTheViewIsTwiceAsLargeAndNoGunIsDrawn)
{
    place_local_player(256.0f, 200.5f, 30.5f, 0, 1);
    render_game();
    const int plain = span_on_row(330, lit_color(256, WALL_Y, 30), 12);
    EXPECT_GT(find_color(GUN).count, 50) << "the gun in hand";

    client_state.scoped = 1;
    render_game();
    const int scoped = span_on_row(330, lit_color(256, WALL_Y, 30), 12);
    // The stripe is 2 wide and 220 - 200.5 = 19.5 away, so at a focal length of 400 it spans about
    // 41 pixels, and about 82 through the scope.
    EXPECT_NEAR(plain, 400 * 2 / 19.5, 2);
    EXPECT_NEAR(scoped, 2 * plain, 2) << "the stripe spans twice the pixels";
    EXPECT_TRUE(find_color(GUN).empty()) << "the scope replaces the gun";
}

TEST_F(GameFrameTest, TheBlockToolOutlinesItsCellInThePlayersColour)
{
    Player& local = place_local_player(256.5f, WALL_Y - 6.5f, 30.5f, 0, 1);
    local.block_color = 0x10F0F0;
    // The player's tool and colour match the client's selection, so the frame has no change to
    // hand over.
    client_state.selected_tool = local.tool = TOOL_BLOCK;
    client_state.block_color = local.block_color;
    client_state.build_target.front[0] = 256, client_state.build_target.front[1] = WALL_Y - 1,
    client_state.build_target.front[2] = 30;
    render_game();
    // The cell's near face is 5.5 units ahead and so about 400 / 5.5 = 73 pixels wide, which fits
    // in this window round the centre.
    EXPECT_GT(find_color(0x10F0F0, 0, 300, 200, 500, 400).count, 40);
    client_state.build_target.front[0] = -1;
    render_game();
    EXPECT_TRUE(find_color(0x10F0F0, 0, 300, 200, 500, 400).empty()) << "no cell, no outline";
}

TEST_F(GameFrameTest, CaptureBarOfTheFirstTerritoryBeingTaken)
{
    Player& local = place_local_player(256.5f, 200.5f, 30.5f, 0, 1);
    match_state.mode = MODE_TC;
    match_state.mode_object_count = 3;
    // From the player at (256.5, 200.5) these lie about 56, 12 and 10 units away. The first is too
    // far and the second already taken, which leaves the third for the bar.
    const float places[3][2] = {{200, 200}, {250, 190}, {260, 210}};
    for (int i = 0; i < 3; i++) {
        world_objects[i].position[0] = places[i][0], world_objects[i].position[1] = places[i][1];
        mode_objects[i] = {};
        mode_objects[i].owner = TEAM_NEUTRAL;
        mode_objects[i].capturing_team = TEAM_1;
    }
    mode_objects[0].progress = 0.5f; // far away
    mode_objects[1].progress = 1.0f; // near, but taken
    mode_objects[2].progress = 0.5f;
    object_count = 3;
    render_game();
    ScreenBox fill = find_color(TEAM_1_COLOR, 0, 0, 440, FRAME_W - 1, 480);
    // The bar is 440 wide, from 180 to 619. Progress 0.5 fills 220 pixels, 180..399, in the
    // capturing team's colour, and the owner's colour takes the rest.
    EXPECT_EQ(fill.left, 180);
    EXPECT_EQ(fill.right, 399);
    EXPECT_EQ(fill.top, 450);
    EXPECT_EQ(fill.bottom, 469);
    EXPECT_EQ(find_color(0, 0, 400, 450, 619, 469).count, 220 * 20) << "the neutral owner's black";

    mode_objects[2].capturing_team = 7; // no team to colour the bar with
    render_game();
    EXPECT_TRUE(find_color(TEAM_1_COLOR, 0, 0, 440, FRAME_W - 1, 480).empty());
    local.alive = 0;
    // With a rate set, a living player's frame could move the progress, so the unchanged 0.5 below
    // has a meaning.
    mode_objects[2].capture_rate = 1;
    render_game();
    EXPECT_EQ(mode_objects[2].progress, 0.5f) << "no progress while dead";
}

// The other players' flags, by distance and place on the screen.
TEST_F(GameFrameTest, OtherPlayersAreCulledAt128Units)
{
    place_local_player(100.5f, 100.5f, 30.5f, 1, 0);
    begin_world_frame(100.5f, 100.5f, 30.5f, 1, 0);
    struct Case {
        float x, y;
        int in_range, on_screen;
    } cases[] = {
        {228.5f, 100.5f, 1, 1},   // exactly 128 ahead
        {228.51f, 100.5f, 0, 0},  // 128.01
        {40.5f, 100.5f, 1, 0},    // behind
        {160.5f, 120.5f, 1, 1},   // ahead, to the right
    };
    for (int i = 0; i < 4; i++) {
        init_player_slot(&players[i + 1], TOOL_WEAPON, WEAPON_SEMI, i + 1, 1, 0, DEFAULT_BLOCK_COLOR, "other");
        set_player_look(&players[i + 1], cases[i].x, cases[i].y, 30.5f, -1, 0);
        // 7 is neither 0 nor 1, so it shows whether draw_other_players wrote the flag.
        players[i + 1].near_center = 7;
    }
    players[5] = players[1];
    players[5].team = TEAM_NONE; // not joined: left alone
    // begin_world_frame has unlocked the frame again, and the players are drawn into a locked one.
    ASSERT_EQ(lock_frame_buffer(nullptr, nullptr), 1);
    draw_other_players();
    unlock_frame_buffer();
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(players[i + 1].in_range, cases[i].in_range) << i;
        // The last case is 60 ahead and 20 to the right, about 400 * 20 / 60 = 133 pixels from the
        // centre: on the screen, yet not near its centre.
        EXPECT_EQ(players[i + 1].on_screen, cases[i].on_screen) << i;
    }
    EXPECT_EQ(players[1].near_center, 1) << "straight ahead covers the centre";
    EXPECT_EQ(players[3].near_center, 0);
    EXPECT_EQ(players[4].near_center, 0) << "beside the centre";
    EXPECT_EQ(players[5].near_center, 7);
    EXPECT_EQ(players[0].in_range, 0) << "the local player's own flags stay";
}

// Connects a client host to a loopback server and starts with tool and block colour already
// agreed, so a message can only follow from what the test changes.
class ToolHandOverTest : public GameFrameTest {
protected:
    LoopbackHost server;
    ENetHost* host = nullptr;
    size_t seen = 0;

    void SetUp() override
    {
        GameFrameTest::SetUp();
        ASSERT_EQ(enet_initialize(), 0);
        ASSERT_EQ(start_loopback_host(&server), 0);
        host = create_net_host(nullptr, 1);
        ASSERT_NE(host, nullptr);
        ENetAddress address;
        enet_address_set_host(&address, "127.0.0.1");
        address.port = server.port;
        ENetPeer* peer = enet_host_connect(host, &address, NET_CHANNEL_COUNT, CLIENT_CONNECT_DATA);
        ASSERT_NE(peer, nullptr);
        ENetEvent event;
        bool connected = false;
        // Waits at most 500 * 10 ms = 5 seconds for the connection.
        for (int i = 0; i < 500 && !connected; i++)
            connected = enet_host_service(host, &event, 10) > 0 && event.type == ENET_EVENT_TYPE_CONNECT;
        ASSERT_TRUE(connected);
        client_state.server_peer = peer;
        Player& local = place_local_player(256.5f, 200.5f, 30.5f, 0, 1);
        local.tool = client_state.selected_tool = TOOL_WEAPON;
        local.block_color = client_state.block_color = DEFAULT_BLOCK_COLOR;
        // Events up to here, such as the connection, are skipped by next_message.
        seen = get_loopback_events(&server).size();
    }

    void TearDown() override
    {
        // The peer belongs to the host, so the pointer is dropped before the host is destroyed.
        client_state.server_peer = nullptr;
        // TearDown also runs after a failed SetUp, when host may still be null.
        if (host)
            enet_host_destroy(host);
        stop_loopback_host(&server);
        enet_deinitialize();
        GameFrameTest::TearDown();
    }

    // The next message the server receives; a marker of our own shows that
    // nothing came before it.
    std::vector<uint8_t> next_message()
    {
        // Sends what is queued now; ENet would otherwise hold it until the host is next serviced.
        enet_host_flush(host);
        int i = wait_for_loopback_event(&server, ENET_EVENT_TYPE_RECEIVE, 5000, seen);
        if (i < 0)
            return {};
        seen = (size_t)i + 1;
        return get_loopback_events(&server)[(size_t)i].bytes;
    }

    std::vector<uint8_t> next_message_or_marker()
    {
        const uint8_t marker = 0xEE;
        enet_peer_send(client_state.server_peer, 0, enet_packet_create(&marker, 1, ENET_PACKET_FLAG_RELIABLE));
        std::vector<uint8_t> bytes = next_message();
        // If a real message came first, the marker is still waiting and would be taken for the
        // next answer, so it is read away here.
        if (bytes != std::vector<uint8_t>{marker})
            next_message(); // the marker behind it
        return bytes;
    }
};

TEST_F(ToolHandOverTest, SetToolFirstThenBlockColourInTheNextFrame)
{
    Player& local = players[0];
    local.reload_end_time = game_time + 1;
    client_state.selected_tool = TOOL_BLOCK;
    client_state.block_color = 0x123456;
    client_state.tool_switch_end = game_time + 0.1; // still switching
    render_game();
    EXPECT_EQ(next_message_or_marker(), std::vector<uint8_t>{0xEE});
    EXPECT_EQ(local.tool, TOOL_WEAPON);

    // Passes the switch end at 0.1 but not the reload end at 1, so a cleared reload comes from the
    // tool change and not from time running out.
    game_time += 0.2;
    render_game();
    EXPECT_EQ(next_message(), (std::vector<uint8_t>{MSG_SET_TOOL, 0, TOOL_BLOCK}));
    EXPECT_EQ(local.tool, TOOL_BLOCK);
    EXPECT_EQ(local.reload_end_time, 0.0) << "a tool change cancels the reload";
    EXPECT_EQ(local.block_color, DEFAULT_BLOCK_COLOR) << "one message a frame";

    render_game();
    // The colour travels as blue, green, red: 0x123456 becomes 0x56, 0x34, 0x12.
    EXPECT_EQ(next_message(), (std::vector<uint8_t>{MSG_BLOCK_COLOR, 0, 0x56, 0x34, 0x12}));
    EXPECT_EQ(local.block_color, 0x123456u);
    render_game();
    EXPECT_EQ(next_message_or_marker(), std::vector<uint8_t>{0xEE}) << "nothing left to tell";
}

TEST_F(ToolHandOverTest, AFrameThatCannotBeLockedDrawsAndSendsNothing)
{
    client_state.selected_tool = TOOL_SPADE;
    fill(0x00123456);
    Surface* frame = frame_surface;
    frame_surface = nullptr; // the lock fails
    render_game();
    // Put back before the search, because pixel() reads through frame_surface.
    frame_surface = frame;
    EXPECT_EQ(find_color(0x123456).count, FRAME_W * FRAME_H) << "no pixel changed";
    EXPECT_EQ(next_message_or_marker(), std::vector<uint8_t>{0xEE});
    EXPECT_EQ(players[0].tool, TOOL_WEAPON);
    EXPECT_EQ(client_state.relight_counter, 0);

    render_game();
    // The change was not lost: the player's tool still differs from the selected one, so the next
    // frame sends it.
    EXPECT_EQ(next_message(), (std::vector<uint8_t>{MSG_SET_TOOL, 0, TOOL_SPADE})) << "sent in the next drawn frame";
}

TEST_F(ToolHandOverTest, DeadOrSpectatingPlayersSendNothing)
{
    client_state.selected_tool = TOOL_SPADE;
    // First dead but joined, then alive but not joined, so either condition must be enough to hold
    // the message back.
    players[0].alive = 0;
    render_game();
    client_state.not_joined = 1;
    players[0].alive = 1;
    render_game();
    EXPECT_EQ(next_message_or_marker(), std::vector<uint8_t>{0xEE});
}

TEST_F(GameFrameTest, TheScoreboardShowsWhileItsKeyIsHeldAndNoChatIsOpen)
{
    place_local_player(256.5f, 200.5f, 30.5f, 0, 1);
    players[0].team = 0;
    const int key = key_bindings.keys[ACTION_VIEW_SCORE];
    auto ping_pixels = [] { return find_color(0xFF0000, 0, 370, 48, 430, 55).count; };
    key_state[key] = KEY_IS_DOWN;
    render_game();
    EXPECT_GT(ping_pixels(), 20) << "PING below the scores";
    client_state.chat_mode = 1;
    render_game();
    EXPECT_EQ(ping_pixels(), 0);
    client_state.chat_mode = 0;
    key_state[key] = 0;
    key_bindings.keys[ACTION_VIEW_SCORE] = 300; // no such key: unbound
    render_game();
    EXPECT_EQ(ping_pixels(), 0);
    // The bindings are loaded once for the whole suite, so a changed key would carry over into
    // later tests.
    key_bindings.keys[ACTION_VIEW_SCORE] = key;
}

} // namespace
