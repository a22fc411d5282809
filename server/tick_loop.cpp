/*
 * Drives the server: run_kmr_server repeats run_server_pass until that returns nonzero, and a pass
 * takes a console key, sleeps because no tick is due yet, or runs one tick. A tick handles network
 * events before it simulates, so that input which has arrived counts in the same step, and does
 * the once-per-second work in between. A map change is staged first, and the variables in the
 * unnamed namespace carry earlier refusals over to the next try.
 */
#include "server/tick_loop.h"

#include "engine/map/floating_pieces.h"
#include "engine/platform/console.h"
#include "engine/platform/system.h"
#include "server/console_commands.h"
#include "server/map_files.h"
#include "server/master_link.h"
#include "server/admission.h"
#include "server/dispatch.h"
#include "server/floating_removal.h"
#include "server/game_mode.h"
#include "server/grenades.h"
#include "server/map_transfer.h"
#include "server/vote_kick.h"
#include "server/player_messages.h"
#include "server/player_updates.h"
#include "server/player_slots.h"
#include "server/server_config.h"
#include "server/server_log.h"
#include "server/server_start.h"
#include "server/server_state.h"
#include "shared/clock.h"
#include "shared/language.h"
#include "shared/language_text_names.h"
#include "shared/map_setup.h"

#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <cstring>

double last_tick_time = 0.0;

void service_game_host()
{
    ENetEvent event;
    // A timeout of 0 returns at once; the loop ends when no event is left or ENet reports an
    // error. game_host is tested again before each call in case a handler has cleared it.
    while (game_host && enet_host_service(game_host, &event, 0) > 0) {
        switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT:
            admit_connection(&event);
            break;
        case ENET_EVENT_TYPE_DISCONNECT:
            handle_disconnect(&event);
            break;
        case ENET_EVENT_TYPE_RECEIVE:
            dispatch_packet(&event);
            break;
        case ENET_EVENT_TYPE_NONE:
            break;
        }
    }
    service_map_transfers();
}

namespace {

// A refused change is tried again every second; its reason is said once
// per map command (again when the reason changes), and a file whose bytes
// were already found too large once set up is not set up again (that would
// stall a tick every second).
time_t refusal_reported_for = 0;
char reported_reason[MAP_REFUSAL_SIZE];
uint32_t too_large_checksum = 0;
size_t too_large_size = 0;
char too_large_reason[MAP_REFUSAL_SIZE];

uint32_t checksum_of(const StagedMap& map)
{
    return (uint32_t)crc32(crc32(0, nullptr, 0), map.data, (uInt)map.size);
}

void refuse_map_change(const char* reason)
{
    // This line is printed at every try; only the reason below is held back.
    print_and_log(get_language_string(TEXT_MAP_FILE_FAILED));
    if (refusal_reported_for == server_config.map_change_time && strcmp(reported_reason, reason) == 0)
        return;
    refusal_reported_for = server_config.map_change_time;
    snprintf(reported_reason, sizeof reported_reason, "%s", reason);
    report_refused_map(server_config.map_name, reason);
}

} // namespace

void perform_due_map_change(time_t now)
{
    if (server_config.map_change_time == 0 || now < server_config.map_change_time)
        return;
    // The running map stays until the new one proved good; the change is
    // tried again every second until another map command replaces it.
    StagedMap map;
    char reason[MAP_REFUSAL_SIZE];
    int staged = stage_map_file(server_config.map_name, &map, reason);
    if (staged != 0) {
        if (staged == MAP_FILE_MISSING)
            snprintf(reason, sizeof reason, "there is no such file");
        refuse_map_change(reason);
        return;
    }
    uint32_t checksum = checksum_of(map);
    if (map.size == too_large_size && checksum == too_large_checksum) {
        free_staged_map(&map);
        refuse_map_change(too_large_reason);
        return;
    }
    size_t size = map.size;
    if (change_running_map(&map, reason) != 0) {
        too_large_size = size;
        too_large_checksum = checksum;
        snprintf(too_large_reason, sizeof too_large_reason, "%s", reason);
        refuse_map_change(reason);
        return;
    }
    // The new map must be in place and swept before reset_game_mode, because a mode may lay out
    // its objects by the map's surface, as reset_tc does.
    sweep_floating_pieces();
    reset_game_state();
    reset_game_mode();
    send_map(nullptr);
    send_state_data(nullptr);
    print_and_log(get_language_string(TEXT_MAP_CHANGED));
}

void run_server_tick(time_t now)
{
    service_master_host();
    service_game_host();
    end_expired_vote(now);
    // Seconds that passed without a tick are not made up: after a long stall this runs once.
    if (now != last_second) {
        last_second = now;
        perform_due_map_change(now);
        lower_spam_counts();
    }
    offer_player_count(now);
    // game_time is left alone: after a 3 s stall the step is 0.1 s, while game_time has moved on
    // by 3.
    if (frame_time > MAX_SIMULATED_STEP)
        frame_time = MAX_SIMULATED_STEP;
    update_players(now);
    settle_game_mode_objects();
    update_grenades();
    find_floating_pieces();
    remove_floating_pieces();
    purge_floating_pieces();
    take_map_copy();
}

int run_server_pass()
{
    if (console_stop_requested())
        return -1;
    // Waiting keys are all taken before the next tick.
    if (console_key_waiting())
        return poll_console() == -1 ? -1 : 0;
    read_clock();
    // fabs keeps the step positive when game_time jumps back: with the last tick at 50 and the
    // clock reset to 0 it gives 50, so a tick runs at once.
    frame_time = std::fabs(game_time - last_tick_time);
    // last_tick_time stays unchanged here, so short passes add up until a tick is due.
    if (frame_time < TICK_SECONDS) {
        sleep_milliseconds(1);
        return 0;
    }
    // Set to the present, not moved on by TICK_SECONDS: a late tick is not followed by extra ones
    // to catch up.
    last_tick_time = game_time;
    run_server_tick(time(nullptr));
    return 0;
}

extern "C" int run_kmr_server()
{
    next_master_update = 0;
    begin_console_keys();
    while (run_server_pass() == 0) {
    }
    end_console_keys();
    if (!embedded)
        deinit_server();
    return 0;
}
