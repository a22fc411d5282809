// fuzz-libs: client_lib
// Any bytes as server messages to a client in the game, through the one
// seam that applies them, followed by a frame of the world objects. Each
// input is a sequence of messages: a length byte, then that many bytes.
// Every run starts from a joined state, capture the flag or territory
// control by turns. MapStart is left out: it hands the connection to the
// loading poller, whose own input is the map download.
#include "client/game/client_state.h"
#include "client/game/frame_loop.h"
#include "client/game/game_messages.h"
#include "client/game/game_modes.h"
#include "client/game/particles.h"
#include "client/game/world_objects.h"
#include "client/presentation/message_log.h"
#include "engine/map/floating_pieces.h"
#include "engine/map/map_stream.h"
#include "shared/clock.h"
#include "shared/language.h"
#include "shared/map_setup.h"
#include "shared/player.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

long runs;

// Flat ground from z 40, so builds, digs and blasts all find their cells.
void load_ground()
{
    std::vector<uint8_t> map;
    for (int i = 0; i < 512 * 512; i++) {
        const uint8_t column[12] = {0, 40, 41, 0, 0x44, 0x77, 0x44, 0x7F, 0x44, 0x77, 0x44, 0x7F};
        map.insert(map.end(), column, column + sizeof column);
    }
    if (load_map_stream(map.data(), map.size()) != MAP_OK)
        abort();
    clear_floating_pieces();
}

void load_english()
{
    const char* bin = getenv("KMR_BIN_DIR");
    if (!bin)
        return;
    std::string path = std::string(bin) + "/languages/KmrLang-EN.bin";
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return;
    std::vector<uint8_t> bytes(1 << 16);
    size_t n = fread(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    load_language_data(bytes.data(), n);
}

StateData make_state(int mode)
{
    StateData state{};
    state.mode = (uint8_t)mode;
    if (mode == MODE_CTF) {
        CtfStatePart& ctf = state.mode_part.ctf;
        ctf.carried_flags = 1;
        ctf.intel[1].carrier = 5;
        ctf.intel[0].position[0] = 100;
        ctf.base[1][0] = 400;
    } else {
        TcStatePart& tc = state.mode_part.tc;
        tc.territory_count = 5;
        for (int i = 0; i < 5; i++) {
            tc.territories[i].x = 50.0f + 90.0f * i;
            tc.territories[i].y = 256.0f;
            tc.territories[i].owner = (int8_t)(i % 3);
        }
    }
    return state;
}

// The local player in slot 3 of team 0 and five others, the mode's objects
// in the table, nothing else.
void restore_game()
{
    clear_world_objects();
    particle_first = particle_count = 0;
    clear_message_logs();
    memset(players, 0, sizeof players);
    clear_client_state();
    client_state.local_player = 3;
    for (int slot = 2; slot < 8; slot++) {
        init_player_slot(&players[slot], slot % 4, slot % 3, slot, slot == 7 ? TEAM_NONE : slot % 2, 0,
                         DEFAULT_BLOCK_COLOR, "fuzz");
        spawn_player(slot, 100.5f + slot, 200.5f);
    }
    players[6].alive = 0;
    int mode = runs % 2 ? MODE_TC : MODE_CTF;
    StateData state = make_state(mode);
    match_state = MatchState{};
    match_state.mode = mode;
    select_mode_handlers(mode);
    mode_handlers.read_state(&state);
    attach_mode_models();
    screen_state = SCREEN_GAME;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    load_ground();
    load_english();
    set_team_info("Blue", 0, 0xFF0000FF);
    set_team_info("Green", 1, 0xFF00FF00);
    game_time = 100.0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The map keeps the edits of earlier runs for a while, then starts over.
    if (++runs % 512 == 0)
        load_ground();
    restore_game();
    size_t at = 0;
    while (at < size) {
        size_t length = data[at++];
        if (length > size - at)
            length = size - at;
        // A copy of exactly the message, so that a read past it is caught.
        std::vector<uint8_t> message(data + at, data + at + length);
        at += length;
        if (!message.empty() && message[0] == MSG_MAP_START)
            continue;
        apply_game_message(message.data(), message.size());
        game_time += 1.0 / 60.0;
        frame_time = 1.0 / 60.0;
        update_objects();
    }
    return 0;
}
