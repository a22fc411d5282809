/*
 * Runs the local player's code in a small made-up world, connected through ENet to a fake server
 * on the loopback address. SetUp resets the global state, loads the map, connects, spawns the
 * player and lets him settle. Tests then move time with simulate() or feed a frame of controls
 * with input(). They read the effects through sent() and sounds(), both of which use up what they
 * return, so each call reports only what happened since the one before.
 */
#include "tests/client/game/local_player_fixture.h"

#include <sys/stat.h>

#include <cstring>

#include "client/game/block_palette.h"
#include "client/game/client_config.h"
#include "client/game/client_state.h"
#include "client/game/frame_loop.h"
#include "client/game/key_bindings.h"
#include "client/game/keyboard_input.h"
#include "client/game/key_ring.h"
#include "client/game/client_startup.h"
#include "client/game/player_simulation.h"
#include "client/game/world_objects.h"
#include "client/presentation/message_log.h"
#include "shared/map_edits.h"
#include "engine/platform/keyboard.h"
#include "engine/platform/sound.h"
#include "shared/block_damage.h"
#include "shared/clock.h"
#include "shared/language.h"
#include "shared/net_send.h"
#include "shared/random.h"
#include "tests/support/test_maps.h"

namespace {

constexpr uint32_t LOOPBACK = 0x0100007F; // 127.0.0.1 as ENet holds it
// First byte of the two-byte packets that sent() adds to the stream and filters out again. A real
// message of two bytes must not start with it.
constexpr uint8_t MARKER = 0xEE;
constexpr int SEND_WAIT_MS = 10000;

// The names sounds() can give back. A sound missing from this list is reported as "?", so a new
// one has to be added here before a test can expect it.
const char* const SOUND_FILES[] = {
    "wav/footstep1.wav", "wav/footstep2.wav", "wav/footstep3.wav", "wav/footstep4.wav", "wav/wade1.wav",
    "wav/wade2.wav", "wav/wade3.wav", "wav/wade4.wav", "wav/jump.wav", "wav/waterjump.wav", "wav/land.wav",
    "wav/waterland.wav", "wav/fallhurt.wav", "wav/switch.wav", "wav/hitplayer.wav", "wav/whack.wav",
    "wav/hitground.wav", "wav/chat.wav", "wav/empty.wav", "wav/pin.wav", "wav/woosh.wav", "wav/death.wav",
    "wav/explode.wav", "wav/bounce.wav", "wav/semishoot.wav", "wav/smgshoot.wav", "wav/shotgunshoot.wav",
    "wav/semireload.wav", "wav/smgreload.wav", "wav/shotgunreload.wav", "wav/cock.wav",
};

uint64_t get_fixture_column(int x, int y)
{
    // The upper bounds are exclusive: the water covers x and y from 300 to 319.
    auto inside = [&](int x0, int x1, int y0, int y1) { return x >= x0 && x < x1 && y >= y0 && y < y1; };
    if (inside(300, 320, 300, 320))
        return 0; // the bottom layer alone: water
    const uint64_t ground = solid_bits(FIXTURE_GROUND_Z, 64);
    if (inside(420, 430, 400, 410))
        return solid_bits(37, 38) | ground; // room for a crouched body only
    return ground;
}

const std::vector<uint8_t>& get_fixture_map()
{
    // Built on the first call and kept for the rest of the run, so each SetUp loads the same bytes
    // without encoding the map again.
    static const std::vector<uint8_t> stream =
        make_map_stream(get_fixture_column, [](int, int, int) { return FIXTURE_GROUND_COLOR; });
    return stream;
}

// Starting the sound system afresh empties its slots, so the next sounds() begins again at slot 0.
void restart_sound()
{
    release_sound();
    init_sound();
}

} // namespace

void LocalPlayerTest::SetUp()
{
    enter_folder(true);
    mkdir((folder + "/vxl").c_str(), 0755);
    load_language(0);
    // The state from here on is global and outlives a test, so it is cleared before anything is
    // loaded or connected.
    clear_client_state();
    memset(players, 0, sizeof players);
    memset(world_objects, 0, sizeof world_objects);
    object_count = 0;
    memset(&block_damage_ring, 0, sizeof block_damage_ring);
    clear_key_ring();
    clear_message_logs();
    memset(key_state, 0, sizeof key_state);
    memset(prev_key_state, 0, sizeof prev_key_state);
    load_controls();
    client_config.mouse_factor = 0.0025f;
    client_config.invert_y = 0;
    client_config.volume = 5;
    client_config.windowed_mode = 1;
    build_palette();
    // A fixed seed makes random results repeat from run to run.
    seed_random(12345);
    load_test_map(get_fixture_map());
    screen_state = SCREEN_GAME;
    set_time(100.0);
    frame_time = 1.0 / 60.0;
    ASSERT_EQ(init_sound(), 1);

    // The server has to be listening first, because its port is known only then.
    ASSERT_EQ(start_fake_server(&server, {}), 0);
    ASSERT_EQ(net_connect(LOOPBACK, server.port), 0);
    // The server counts the connection once the client's acknowledgement
    // went out.
    ASSERT_TRUE(wait_for_fake_server(
        &server,
        [](FakeGameServer& s) {
            enet_host_flush(client_state.client_host);
            return s.connected == 1;
        },
        SEND_WAIT_MS));

    client_state.local_player = LOCAL_SLOT;
    client_state.not_joined = 0;
    init_player_slot(&players[LOCAL_SLOT], TOOL_WEAPON, WEAPON_SEMI, LOCAL_SLOT, 0, 0, DEFAULT_BLOCK_COLOR, "Tester");
    ASSERT_EQ(spawn_player(LOCAL_SLOT, 256.5f, 256.5f), 0);
    // Standing on the ground, landed.
    for (int frame = 0; frame < 60; frame++)
        simulate(1.0 / 60.0);
    // Drops the sounds and packets of the settling time, so a test sees only its own. The clock
    // has moved on by then: 60 steps of 1/60 s take it from 100 to about 101.
    sounds();
    sent();
}

void LocalPlayerTest::TearDown()
{
    for (Player& p : players)
        for (Sprite& s : p.sprites)
            s.model = nullptr;
    // The host can be null here, since TearDown also runs when an assertion stopped SetUp before
    // the connection was made.
    if (client_state.client_host)
        enet_host_destroy(client_state.client_host);
    // Destroying the host also frees its peers, so both pointers are cleared together.
    client_state.client_host = nullptr;
    client_state.server_peer = nullptr;
    stop_fake_server(&server);
    release_sound();
    free_language();
    FolderTest::TearDown();
}

// Keeps the two clocks in step, seconds and whole milliseconds: 100.0 gives 100000. Setting
// game_time alone would leave the other behind.
void LocalPlayerTest::set_time(double t)
{
    game_time = t;
    client_state.game_time_ms = (int32_t)(game_time * 1000.0);
}

void LocalPlayerTest::simulate(double dt)
{
    frame_time = dt;
    // Time moves before the players do, so the simulation sees the time at the end of the step.
    set_time(game_time + dt);
    simulate_players();
}

void LocalPlayerTest::input(uint32_t buttons, int typed)
{
    // Last call's buttons become the previous ones, so a button passed twice in a row is a press
    // the first time and held the second.
    client_state.prev_mouse_buttons = client_state.mouse.buttons;
    client_state.mouse.buttons = buttons;
    if (typed) {
        // A typed character follows a key press, as the key ring expects them in pairs here; the
        // same scan code serves for any character.
        record_key_press(0x10, 0);
        record_key_char(typed);
    }
    handle_input_step();
    // What read_keyboard does before the next frame's key events.
    memcpy(prev_key_state, key_state, sizeof key_state);
    // Movement and wheel count for one frame only, while the buttons stay for the next call to
    // compare with.
    client_state.mouse.dx = client_state.mouse.dy = client_state.mouse.wheel = 0;
}

// The key stays down until released by another call. prev_key_state catches up at the end of
// input(), so the first input() after this sees the change.
void LocalPlayerTest::hold(int scan_code, int down)
{
    key_state[scan_code] = down ? KEY_IS_DOWN : 0;
}

std::vector<Packet> LocalPlayerTest::sent()
{
    // One marker for each way of delivery: once both are in, everything
    // queued before them is.
    const uint8_t reliable[2] = {MARKER, 1};
    const uint8_t unsequenced[2] = {MARKER, 2};
    enet_peer_send(client_state.server_peer, 0, enet_packet_create(reliable, 2, ENET_PACKET_FLAG_RELIABLE));
    enet_peer_send(client_state.server_peer, 0, enet_packet_create(unsequenced, 2, ENET_PACKET_FLAG_UNSEQUENCED));
    enet_host_flush(client_state.client_host);
    std::vector<Packet> out;
    int markers = 0;
    const bool arrived = wait_for_fake_server(
        &server,
        [&](FakeGameServer& s) {
            // received_seen is kept between polls and between calls, so a packet is handed out
            // once, however often the wait runs this.
            for (; received_seen < s.received.size(); received_seen++) {
                const Packet& p = s.received[received_seen];
                if (p.size() == 2 && p[0] == MARKER)
                    markers++;
                else
                    out.push_back(p);
            }
            return markers == 2;
        },
        SEND_WAIT_MS);
    // Not fatal: after a timeout the test goes on with the packets that did arrive.
    EXPECT_TRUE(arrived) << "the client's packets did not arrive";
    return out;
}

std::vector<PlayedSound> LocalPlayerTest::sounds()
{
    std::vector<PlayedSound> out;
    for (int slot = 0; slot < SOUND_SLOTS; slot++) {
        SoundSlotInfo info = {};
        // Reads from slot 0 up to the first one without a buffer, so the result is in slot order.
        if (!get_sound_slot(slot, &info) || info.buffer == 0)
            break;
        PlayedSound played = {"?", info.gain, !info.relative, {info.position[0], info.position[1], info.position[2]}};
        for (const char* path : SOUND_FILES)
            if (load_sound(path) == info.buffer)
                played.path = path;
        out.push_back(played);
    }
    // Comes after the names are found, because they are matched by buffer and the restart discards
    // the buffers.
    restart_sound();
    return out;
}

std::vector<std::string> LocalPlayerTest::sound_paths()
{
    std::vector<std::string> out;
    for (const PlayedSound& s : sounds())
        out.push_back(s.path);
    return out;
}

Player& LocalPlayerTest::local()
{
    return players[LOCAL_SLOT];
}

Player& LocalPlayerTest::add_player(int slot, int team, float x, float y)
{
    Player& p = players[slot];
    init_player_slot(&p, TOOL_WEAPON, WEAPON_SEMI, slot, team, 0, DEFAULT_BLOCK_COLOR, "other");
    spawn_player(slot, x, y);
    // Marks the player as near and visible by hand, then places his body boxes, which need the
    // position spawn_player gave him.
    p.in_range = p.on_screen = p.near_center = 1;
    place_body_boxes(&p, &body_models);
    return p;
}

// z grows downwards, so this builds from the top block to the one just above the ground: a top of
// FIXTURE_GROUND_Z - 2 gives two blocks, and FIXTURE_GROUND_Z none.
void LocalPlayerTest::raise_column(int x, int y, int top)
{
    for (int z = top; z < FIXTURE_GROUND_Z; z++)
        build_block(x, y, z, 0x00808080);
}

// Appends the float's four bytes as they lie in memory; on a little-endian machine 1.0f becomes 00
// 00 80 3F.
void append_float(Packet* packet, float value)
{
    uint8_t b[4];
    memcpy(b, &value, 4);
    packet->insert(packet->end(), b, b + 4);
}
