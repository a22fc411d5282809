// fuzz-libs: client_lib test_support
// Any bytes as what a server sends while the client loads (the map
// download, the players, the StateData), each message taken by the loading
// screen's poller as it arrives. The input's first byte, when odd, sends a
// whole valid map first, so that the messages after it reach the map's
// loading. Then each message is a 16-bit length and that many bytes; the
// length 0xFFFF stands for the connection's end, with the next four bytes
// as its data. A fatal error jumps back here instead of ending the process.
#include "client/game/client_events.h"
#include "client/game/client_state.h"
#include "client/game/fatal_exit.h"
#include "client/game/frame_loop.h"
#include "client/game/loading_screen.h"
#include "client/game/voxel_models.h"
#include "shared/language.h"
#include "shared/player.h"
#include "tests/support/fake_game_server.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <unistd.h>

namespace {

std::jmp_buf fatal_return;
std::vector<Packet> valid_map;

// The frames between here and a fatal exit hold only plain records, so
// jumping over them skips no destructor.
void return_from_fatal_exit()
{
    std::longjmp(fatal_return, 1);
}

void take_event(ENetEventType type, const uint8_t* bytes, size_t length, uint32_t data)
{
    ENetEvent event{};
    event.type = type;
    event.data = data;
    if (type == ENET_EVENT_TYPE_RECEIVE) {
        event.packet = enet_packet_create(bytes, length, ENET_PACKET_FLAG_RELIABLE);
        if (!event.packet)
            return;
    }
    queue_client_event(&event);
    poll_loading_messages(0);
}

void reset_loading()
{
    clear_client_events();
    free_map_download();
    free_models();
    clear_client_state();
    memset(players, 0, sizeof players);
    screen_state = SCREEN_LOADING;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The models and language texts come from the run folder.
    const char* run_folder = getenv("KMR_BIN_DIR");
    if (!run_folder || chdir(run_folder) != 0)
        abort();
    load_language(0);
    if (enet_initialize() != 0)
        abort();
    // Every fatal error writes a line; the sanitizers and the fuzzer write
    // to the descriptor, not through this stream, so their reports stay.
    stderr = fopen("/dev/null", "w");
    if (!stderr)
        abort();
    set_fatal_cleanup(return_from_fatal_exit);
    valid_map = make_map_transfer(get_small_compressed_map());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    reset_loading();
    size_t at = 1;
    if (setjmp(fatal_return) == 0 && size > 0) {
        if (data[0] & 1)
            for (const Packet& p : valid_map)
                take_event(ENET_EVENT_TYPE_RECEIVE, p.data(), p.size(), 0);
        while (at + 2 <= size && screen_state == SCREEN_LOADING) {
            size_t length = data[at] | (size_t)data[at + 1] << 8;
            at += 2;
            if (length == 0xFFFF) {
                uint32_t reason = 0;
                memcpy(&reason, data + at, size - at < 4 ? size - at : 4);
                at += 4;
                take_event(ENET_EVENT_TYPE_DISCONNECT, nullptr, 0, reason);
                continue;
            }
            if (length > size - at)
                length = size - at;
            const uint8_t* bytes = data + at;
            at += length;
            take_event(ENET_EVENT_TYPE_RECEIVE, bytes, length, 0);
        }
    }
    reset_loading();
    return 0;
}
