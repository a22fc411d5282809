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
#include "shared/map_setup.h"

#include <cmath>

double last_tick_time = 0.0;

void service_game_host()
{
    ENetEvent event;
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

void perform_due_map_change(time_t now)
{
    if (server_config.map_change_time == 0 || now < server_config.map_change_time)
        return;
    // The running map stays until the new one proved good; the change is
    // tried again every second until another map command replaces it.
    StagedMap map;
    if (stage_map_file(server_config.map_name, &map) != 0) {
        print_and_log(get_language_string(20));
        return;
    }
    place_staged_map(&map);
    setup_received_map();
    sweep_floating_pieces();
    reset_game_state();
    reset_game_mode();
    send_map(nullptr);
    send_state_data(nullptr);
    print_and_log(get_language_string(46));
}

void run_server_tick(time_t now)
{
    service_master_host();
    service_game_host();
    end_expired_vote(now);
    if (now != last_second) {
        last_second = now;
        perform_due_map_change(now);
        lower_spam_counts();
    }
    offer_player_count(now);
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
    frame_time = std::fabs(game_time - last_tick_time);
    if (frame_time < TICK_SECONDS) {
        sleep_milliseconds(1);
        return 0;
    }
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
