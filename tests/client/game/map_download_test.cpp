/*
 * Joins a fake ENet server over loopback and drives the loading screen by hand, checking what
 * arrives in the global client state. Each test plays a message script or sends packets one at a
 * time, then polls until the client has taken them in. Messages travel through real sockets, so
 * tests wait for a condition instead of expecting a result right after a send. The map start, the
 * chunks and the state data must come in that order, and the state data moves the client on to
 * team select. The later tests cover the same transfer when it begins in the menus or while the
 * name prompt is still open.
 */
#include "client/game/client_config.h"
#include "client/game/client_events.h"
#include "client/game/client_startup.h"
#include "client/game/client_state.h"
#include "client/game/frame_loop.h"
#include "client/game/game_modes.h"
#include "client/game/key_ring.h"
#include "client/game/loading_screen.h"
#include "client/game/name_entry.h"
#include "client/game/voxel_models.h"
#include "engine/map/map_query.h"
#include "shared/clock.h"
#include "shared/language.h"
#include "shared/player.h"
#include "tests/support/fake_game_server.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "tests/client/game/folder_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t LOOPBACK = 0x0100007F; // 127.0.0.1 as ENet holds it

// The fixed fields come back in the state data test: red 0x10, green 0x20 and blue 0x30 must
// arrive as block colour 0x102030, and the score as 12. A name longer than the field is cut, with
// its terminator kept.
Packet make_existing_player(uint8_t slot, int8_t team, const char* name)
{
    // Zeroing first gives the fields that are not set below a known value, since the struct's raw
    // bytes become the packet.
    ExistingPlayer m = {};
    m.id = MSG_EXISTING_PLAYER;
    m.player = slot;
    m.weapon = WEAPON_SMG;
    m.tool = TOOL_BLOCK;
    m.score = 12;
    m.blue = 0x30;
    m.green = 0x20;
    m.red = 0x10;
    m.team = team;
    snprintf(m.name, sizeof m.name, "%s", name);
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&m);
    return Packet(b, b + sizeof m);
}

// Carries the shotgun where the existing player carries the SMG, so a weapon check can tell which
// message filled a slot.
Packet make_create_player(uint8_t slot, int8_t team, const char* name)
{
    CreatePlayer m = {};
    m.id = MSG_CREATE_PLAYER;
    m.player = slot;
    m.weapon = WEAPON_SHOTGUN;
    m.team = team;
    m.x = 100.5f;
    m.y = 200.5f;
    snprintf(m.name, sizeof m.name, "%s", name);
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&m);
    return Packet(b, b + sizeof m);
}

class MapDownloadTest : public FolderTest {
protected:
    FakeGameServer server;

    // Client state, players and configuration are globals that outlive a test, so they are reset
    // here. The screen has to be the loading one, because poll_until polls the network in no other
    // state.
    void SetUp() override
    {
        enter_folder(true);
        clear_client_state();
        memset(players, 0, sizeof players);
        load_language(0);
        snprintf(client_config.name, sizeof client_config.name, "Tester");
        client_config.screen_width = 800;
        client_config.screen_height = 600;
        screen_state = SCREEN_LOADING;
    }

    // Waiting events and the download go first, then the client's host, then the server. The host
    // is null when a test failed before connecting, hence the check.
    void TearDown() override
    {
        clear_client_events();
        free_map_download();
        free_models();
        if (client_state.client_host)
            enet_host_destroy(client_state.client_host);
        client_state.client_host = nullptr;
        stop_fake_server(&server);
        free_language();
        FolderTest::TearDown();
    }

    // The server has to run first because its port is known only then. The return type is void
    // because googletest's fatal assertions demand it.
    void connect(const FakeServerOptions& options)
    {
        ASSERT_EQ(start_fake_server(&server, options), 0);
        ASSERT_EQ(net_connect(LOOPBACK, server.port), 0);
    }

    // Polls the loading screen's way until check holds.
    template <class Check> bool poll_until(Check check, int timeout_ms = 10000)
    {
        auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
        // The condition is tested before the clock, so one that already holds succeeds whatever
        // the timeout.
        while (!check()) {
            if (Clock::now() > deadline)
                return false;
            // Once the state data has changed the screen, polling stops and this loop merely
            // waits. Messages that follow are thereby left for the game's own poller.
            if (screen_state == SCREEN_LOADING)
                poll_loading_messages(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
};

// Progress is the bytes received over the announced size: 1023 / 5000 = 0.2046 after the first
// chunk, 4092 / 5000 = 0.8184 after the fourth. The last chunk holds the remaining 5000 - 4092 =
// 908 bytes.
TEST_F(MapDownloadTest, ProgressFollowsTheChunks)
{
    connect({});
    send_from_fake_server(&server, make_map_start(5000));
    ASSERT_TRUE(poll_until([] { return client_state.map_download.size == 5000; }));
    EXPECT_EQ(client_state.map_download.entry_size, 0u) << "a first download announces no new map";
    std::vector<uint8_t> bytes(5000, 0xAB);
    const size_t lengths[] = {1023, 1023, 1023, 1023, 908};
    const float progress[] = {0.2046f, 0.4092f, 0.6138f, 0.8184f, 1.0f};
    size_t at = 0;
    for (int i = 0; i < 5; i++) {
        send_from_fake_server(&server, make_map_chunk(bytes.data() + at, lengths[i]));
        at += lengths[i];
        // Waiting after each chunk keeps the next one from arriving before this progress value has
        // been read.
        ASSERT_TRUE(poll_until([&] { return client_state.map_download.received == at; })) << i;
        EXPECT_FLOAT_EQ(client_state.load_progress, progress[i]);
    }
    EXPECT_EQ(memcmp(client_state.map_download.buffer, bytes.data(), bytes.size()), 0);
}

TEST_F(MapDownloadTest, ASecondMapStartRestartsTheDownload)
{
    connect({});
    std::vector<uint8_t> bytes(2000, 1);
    send_from_fake_server(&server, make_map_start(5000));
    send_from_fake_server(&server, make_map_chunk(bytes.data(), 1000));
    ASSERT_TRUE(poll_until([] { return client_state.map_download.received == 1000; }));
    // The slot is filled between the two starts, so finding it empty afterwards must be the second
    // start's doing.
    players[4].team = 1;
    players[4].score = 9;
    send_from_fake_server(&server, make_map_start(3000));
    ASSERT_TRUE(poll_until([] { return client_state.map_download.size == 3000; }));
    EXPECT_EQ(client_state.map_download.received, 0u);
    EXPECT_FLOAT_EQ(client_state.load_progress, 0);
    // A first download leaves this at 0; a start that interrupts one records the new map's size.
    EXPECT_EQ(client_state.map_download.entry_size, 3000u);
    EXPECT_EQ(players[4].team, TEAM_NONE);
    EXPECT_EQ(players[4].score, 0);
}

// The order of the script is the point: slots 7 and 9 come before the state data and are applied
// by the loader, slot 11 comes after it and must stay queued.
TEST_F(MapDownloadTest, TheStateDataEndsTheLoadingAndLaterMessagesWait)
{
    FakeServerOptions options;
    options.script = make_map_transfer(get_small_compressed_map());
    options.script.push_back(make_existing_player(7, 1, "Seven"));
    options.script.push_back(make_existing_player(40, 1, "Nobody"));   // no such slot
    options.script.push_back(make_create_player(9, 0, "Nine"));
    options.script.push_back(make_state_data(3));
    options.script.push_back(make_create_player(11, 1, "Eleven"));
    connect(options);
    ASSERT_TRUE(poll_until([] { return screen_state == SCREEN_TEAM_SELECT; }));
    EXPECT_EQ(client_state.local_player, 3);
    EXPECT_FLOAT_EQ(client_state.load_progress, 1);
    EXPECT_EQ(client_state.map_download.buffer, nullptr);
    EXPECT_EQ(client_state.map_notice_end, 0) << "no notice after the first map";
    EXPECT_STREQ(teams[0].name, "Blue");
    // The packed colour has alpha on top, then red, green and blue, so 0xC4 in the lowest byte is
    // blue and one byte higher is green.
    EXPECT_EQ(teams[0].color, 0xFF0000C4u);
    EXPECT_EQ(teams[1].color, 0xFF00C400u);
    EXPECT_EQ(get_column_top_z(10, 10), 40);
    const Player& local = players[3];
    EXPECT_STREQ(local.name, "Tester");
    // Heights grow downward: the ground is at 40, so an eye at 24 is 16 above it.
    EXPECT_FLOAT_EQ(local.eye[2], 40 - 16);
    EXPECT_EQ(client_state.team_menu_open, 1);
    EXPECT_EQ(client_state.not_joined, 1);
    EXPECT_NE(model_table[MODEL_TRACER], nullptr);
    EXPECT_EQ(players[7].connected, 1);
    EXPECT_EQ(players[7].team, 1);
    EXPECT_EQ(players[7].score, 12);
    EXPECT_EQ(players[7].block_color, 0x102030u);
    EXPECT_STREQ(players[7].name, "Seven");
    EXPECT_EQ(players[7].sprite_models[PLAYER_SPRITE_TOOL], MODEL_BLOCK_3);
    EXPECT_EQ(players[9].connected, 1);
    EXPECT_EQ(players[9].weapon, WEAPON_SHOTGUN);
    EXPECT_EQ(players[11].connected, 0) << "applied by the game's poller, not the loader";
    ENetEvent event;
    // The screen is no longer the loading one, so this loop only takes queued events and applies
    // none.
    ASSERT_TRUE(poll_until([&] { return take_client_event(&event) == 1; }));
    ASSERT_EQ(event.type, ENET_EVENT_TYPE_RECEIVE);
    EXPECT_EQ(event.packet->data[0], MSG_CREATE_PLAYER);
    // Taking the event hands over its packet, and ENet leaves destroying it to the receiver.
    enet_packet_destroy(event.packet);
}

TEST_F(MapDownloadTest, ARefusalIsShownAndTheLoadingScreenStays)
{
    FakeServerOptions options;
    options.refuse_with = TEXT_REFUSAL_BANNED;
    connect(options);
    std::string caption = get_language_string(TEXT_REFUSAL_CAPTION);
    std::string text = get_language_string(TEXT_REFUSAL_BANNED);
    testing::internal::CaptureStderr();
    // The result is kept and checked after the capture has ended; a fatal assertion here would
    // leave stderr captured.
    bool refused = poll_until([&] {
        return wait_for_fake_server(&server, [](FakeGameServer& s) { return s.disconnects > 0; }, 0);
    });
    // The refusal reaches the client a moment after the server sent it.
    for (int i = 0; i < 100; i++) {
        poll_loading_messages(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(refused);
    EXPECT_NE(said.find(caption + ": " + text), std::string::npos) << said;
    EXPECT_EQ(screen_state, SCREEN_LOADING);
}

TEST_F(MapDownloadTest, ANewMapDuringTheMenusLoadsInTheSameFrame)
{
    FakeServerOptions options;
    options.script = make_join_script(2);
    connect(options);
    ASSERT_TRUE(poll_until([] { return screen_state == SCREEN_TEAM_SELECT; }));
    install_screen_handlers();
    screen_state = SCREEN_TEAM_SELECT;
    last_frame_time = -1;
    std::vector<Packet> transfer = make_join_script(2);
    // Only the map start goes out now. The rest is held back until the menu frame has switched to
    // the loading screen.
    send_from_fake_server(&server, transfer[0]);
    auto deadline = Clock::now() + std::chrono::seconds(10);
    while (screen_state == SCREEN_TEAM_SELECT && Clock::now() < deadline) {
        // Puts the previous frame one second back before each pass, however fast this loop spins.
        last_frame_time = game_time - 1;
        run_client_frame();
    }
    ASSERT_EQ(screen_state, SCREEN_LOADING);
    // The size starts at byte 4, lowest byte first. A size of 5000 is 0x1388, so the bytes are
    // 0x88, 0x13 and 0, and 0x88 | 0x1300 gives 5000 again.
    EXPECT_EQ(client_state.map_download.entry_size, transfer[0][4] | transfer[0][5] << 8 | transfer[0][6] << 16);
    for (size_t i = 1; i < transfer.size(); i++)
        send_from_fake_server(&server, transfer[i]);
    ASSERT_TRUE(poll_until([] { return screen_state == SCREEN_TEAM_SELECT; }));
    EXPECT_GT(client_state.map_notice_end, game_time) << "a new map shows the notice";
}

TEST_F(MapDownloadTest, ThePromptKeepsTheConnectionAndItsMessagesWait)
{
    FakeServerOptions options;
    options.script = make_join_script(6);
    options.peer_timeout_ms = 1500; // a client that acknowledges nothing is dropped soon
    connect(options);
    snprintf(client_config.name, sizeof client_config.name, "%s", DEFAULT_PLAYER_NAME);
    load_client_config(); // the settings dictionary the typed name is saved in
    screen_state = SCREEN_NAME_ENTRY;
    name_edit_active = 0;
    clear_key_ring();
    // The prompt stays open for 4 seconds against a peer timeout of 1.5, so the connection
    // survives only if the prompt's frames keep answering the server.
    auto end = Clock::now() + std::chrono::seconds(4);
    while (Clock::now() < end) {
        run_name_entry_screen();
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    EXPECT_EQ(screen_state, SCREEN_NAME_ENTRY);
    EXPECT_TRUE(wait_for_fake_server(&server, [](FakeGameServer& s) { return s.connected == 1 && s.disconnects == 0; }, 0));
    // The carriage return confirms the name. Each character is recorded as a key press followed by
    // its character.
    for (char c : std::string("Al\r")) {
        record_key_press(0x10, 0);
        record_key_char(c);
    }
    for (int frame = 0; frame < 3; frame++)
        run_name_entry_screen();
    ASSERT_EQ(screen_state, SCREEN_LOADING);
    // A single call is enough, since the map and the state data arrived during the prompt.
    run_loading_screen();
    EXPECT_EQ(screen_state, SCREEN_TEAM_SELECT) << "the whole map was waiting";
    EXPECT_EQ(client_state.local_player, 6);
    EXPECT_STREQ(players[6].name, "Al");
    // Pairs with the load above, which the shared teardown does not undo.
    free_client_config();
}

} // namespace
