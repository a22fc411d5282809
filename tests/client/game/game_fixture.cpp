/*
 * Builds a known client state for a test and takes it down again. SetUp loads the map and texts,
 * resets the globals the messages work on and adds the local player; start_ctf and start_tc then
 * fill in a mode by passing hand-made state data through the client's own readers. Sounds reach
 * played_sounds through an observer instead of being judged by ear. take_client_snapshot flattens
 * the shared globals into bytes, so two snapshots tell whether a message changed anything between
 * them.
 */
#include "tests/client/game/game_fixture.h"

#include <cstdio>
#include <cstring>

#include "client/game/client_state.h"
#include "client/game/frame_loop.h"
#include "client/game/game_modes.h"
#include "client/game/model_table.h"
#include "client/game/particles.h"
#include "client/game/world_objects.h"
#include "client/presentation/message_log.h"
#include "engine/map/floating_pieces.h"
#include "engine/map/map_stream.h"
#include "engine/platform/sound.h"
#include "engine/render/render_target.h"
#include "shared/block_damage.h"
#include "shared/clock.h"
#include "shared/language.h"
#include "shared/player.h"
#include "shared/random.h"
#include "tests/support/test_maps.h"

std::vector<PlayedSound> played_sounds;

namespace {

// Stand for the loaded models by address alone: model_table points here, and tests compare
// pointers through model().
Kv6Model fake_models[MODEL_COUNT];

void record_sound(const char* path, int volume, const float* position)
{
    // A null path is kept as an empty string, and a sound without a position has placed false and
    // zeros for its place.
    PlayedSound s{path ? path : "", volume, position != nullptr, {0, 0, 0}};
    if (position)
        memcpy(s.position, position, sizeof s.position);
    played_sounds.push_back(s);
}

// A file that cannot be opened gives an empty vector, the same as an empty file; SetUp asserts on
// that before it loads the language.
std::vector<uint8_t> read_file(const std::string& path)
{
    std::vector<uint8_t> bytes;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return bytes;
    uint8_t buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    fclose(f);
    return bytes;
}

// Copies the object's raw memory, padding included. A pointer inside it is therefore compared by
// address, not by what it points to.
template <class T> void append(std::vector<uint8_t>& out, const T& value)
{
    const size_t at = out.size();
    out.resize(at + sizeof value);
    memcpy(out.data() + at, &value, sizeof value);
}

} // namespace

void GameTest::SetUp()
{
    // The slab is built once per process, but loaded again for each test because block messages
    // can edit the loaded map.
    static const std::vector<uint8_t> ground = make_slab_map(FIXTURE_GROUND_Z, FIXTURE_GROUND_Z + 1, 0x7F336699);
    load_test_map(ground);
    clear_floating_pieces();
    std::vector<uint8_t> english = read_file(std::string(KMR_BIN_DIR) + "/languages/KmrLang-EN.bin");
    ASSERT_FALSE(english.empty());
    load_language_data(english.data(), english.size());

    game_time = FIXTURE_TIME;
    frame_time = 1.0 / 64;
    seed_random(1);
    played_sounds.clear();
    set_sound_observer(record_sound);
    for (int i = 0; i < MODEL_COUNT; i++)
        model_table[i] = &fake_models[i];

    memset(players, 0, sizeof players);
    clear_client_state();
    client_state.local_player = FIXTURE_LOCAL;
    // 1100 against a game time of 100, which keeps the next damage tick well ahead of the test's
    // fixed time.
    client_state.next_damage_tick = (int32_t)FIXTURE_TIME + 1000;
    match_state = MatchState{};
    memset(mode_objects, 0, sizeof mode_objects);
    memset(world_objects, 0, sizeof world_objects);
    object_count = 0;
    particle_first = particle_count = 0;
    block_damage_ring = BlockDamageRing{};
    clear_message_logs();
    set_team_info("Blue", 0, 0xFF0000FF);
    set_team_info("Green", 1, 0xFF00FF00);
    screen_state = SCREEN_GAME;
    // Comes after the players are zeroed, which would wipe the slot again.
    add_player(FIXTURE_LOCAL, 0, "Me");
}

void GameTest::TearDown()
{
    clear_world_objects();
    set_sound_observer(nullptr);
    for (Kv6Model*& m : model_table)
        m = nullptr;
    free_language();
}

void GameTest::add_player(int slot, int team, const char* name, int weapon)
{
    init_player_slot(&players[slot], TOOL_WEAPON, weapon, slot, team, 0, 0x7F7F7F, name);
    // z grows downwards, so 40 - 2.25 = 37.75 is above the ground. The slot shifts x, which keeps
    // players apart: slot 3 stands at x 103.5.
    float position[3] = {100.5f + slot, 200.5f, FIXTURE_GROUND_Z - 2.25f};
    memcpy(players[slot].position, position, sizeof position);
    memcpy(players[slot].eye, position, sizeof position);
}

int GameTest::send_bytes(const void* bytes, size_t length)
{
    return apply_game_message(static_cast<const uint8_t*>(bytes), length);
}

void GameTest::start_ctf()
{
    match_state.mode = MODE_CTF;
    select_mode_handlers(MODE_CTF);
    StateData state{};
    state.mode = MODE_CTF;
    CtfStatePart& ctf = state.mode_part.ctf;
    // In order: intel of team 0 and 1, then base of team 0 and 1. The carried flags stay zero, so
    // both intels start placed.
    const float places[4][3] = {{50, 60, 39}, {450, 60, 39}, {40, 250, 39}, {470, 250, 39}};
    for (int k = 0; k < 3; k++) {
        ctf.intel[0].position[k] = places[0][k];
        ctf.intel[1].position[k] = places[1][k];
        ctf.base[0][k] = places[2][k];
        ctf.base[1][k] = places[3][k];
    }
    ctf.capture_limit = 10;
    read_ctf_state(&state);
    attach_mode_models();
}

void GameTest::start_tc(const std::vector<int>& owners)
{
    match_state.mode = MODE_TC;
    select_mode_handlers(MODE_TC);
    StateData state{};
    state.mode = MODE_TC;
    TcStatePart& tc = state.mode_part.tc;
    tc.territory_count = (uint32_t)owners.size();
    // owners may not be longer than the state's territory array. Territories lie 64 apart in x:
    // three of them stand at 40, 104 and 168.
    for (size_t i = 0; i < owners.size(); i++) {
        tc.territories[i].x = 40.0f + 64.0f * (float)i;
        tc.territories[i].y = 100.0f;
        tc.territories[i].z = 39.0f;
        tc.territories[i].owner = (int8_t)owners[i];
    }
    read_tc_state(&state);
    attach_mode_models();
}

std::vector<std::string> GameTest::sound_paths() const
{
    std::vector<std::string> paths;
    for (const PlayedSound& s : played_sounds)
        paths.push_back(s.path);
    return paths;
}

std::string GameTest::chat_line(int entry) const
{
    return chat_log.lines[entry].text;
}

std::string GameTest::kill_line(int entry) const
{
    return kill_feed.lines[entry].text;
}

int GameTest::chat_kind(int entry) const
{
    return chat_log.lines[entry].kind;
}

int GameTest::kill_kind(int entry) const
{
    return kill_feed.lines[entry].kind;
}

const Kv6Model* GameTest::model(int id)
{
    return &fake_models[id];
}

ClientSnapshot take_client_snapshot()
{
    ClientSnapshot s;
    append(s.bytes, players);
    append(s.bytes, world_objects);
    append(s.bytes, object_count);
    append(s.bytes, particles);
    append(s.bytes, particle_first);
    append(s.bytes, particle_count);
    append(s.bytes, match_state);
    append(s.bytes, mode_objects);
    append(s.bytes, teams);
    append(s.bytes, chat_log);
    append(s.bytes, kill_feed);
    append(s.bytes, client_state);
    append(s.bytes, fog_color);
    append(s.bytes, block_damage_ring);
    append(s.bytes, screen_state);
    // Just the number of sounds goes in, enough to notice that a message played one.
    append(s.bytes, played_sounds.size());
    s.map.resize(get_map_stream_size());
    copy_map_stream(s.map.data(), s.map.size());
    return s;
}

bool operator==(const ClientSnapshot& a, const ClientSnapshot& b)
{
    return a.bytes == b.bytes && a.map == b.map;
}
