/*
 * Brings a game up and takes it down again. init_kmr_server reads the configuration, opens the log
 * and loads the language, then hands over to one of the two set-up routines, which end in
 * start_server. That function builds the world first and opens the network last, so the map, clock
 * and game mode are ready before the host exists. kmr_server goes on to the run loop only when
 * start-up returned 0, and deinit_server releases the global buffer, links, host and log.
 */
#include "server/server_start.h"

#include "engine/platform/console.h"
#include "engine/platform/system.h"
#include "server/address_lookup.h"
#include "server/master_link.h"
#include "server/admission.h"
#include "server/floating_removal.h"
#include "server/game_host_compressor.h"
#include "server/game_mode.h"
#include "server/grenades.h"
#include "server/map_files.h"
#include "server/map_transfer.h"
#include "server/vote_kick.h"
#include "server/player_updates.h"
#include "server/player_slots.h"
#include "server/server_config.h"
#include "server/server_log.h"
#include "server/server_setup.h"
#include "server/server_state.h"
#include "server/tick_loop.h"
#include "server/landscape.h"
#include "shared/clock.h"
#include "shared/language.h"
#include "shared/map_setup.h"
#include "shared/messages.h"
#include "shared/net_host.h"
#include "shared/problem_report.h"
#include "shared/random.h"

#include <cstdlib>
#include <cstring>

// Needs work_buffer_block to be set already, which is why start_server allocates it before calling
// here.
void reset_game_state()
{
    reset_player_slots();
    // Nobody may act through a slot until he joined the new game.
    for (int i = 0; i < MAX_PLAYERS; i++)
        clear_player_activity(i);
    // Adding 7 and clearing the low three bits rounds up to a multiple of 8: an address ending in
    // 0x03 becomes 0x08, one ending in 0x08 stays. Only the raw block may be passed to free.
    work_buffer = (void*)(((uintptr_t)work_buffer_block + 7) & ~(uintptr_t)7);
    clear_live_grenades();
    clear_vote_kick();
    server_config.map_change_time = 0;
}

// The generated landscape is saved as the map "gen" and, once the file was
// written whole, read back, so the map in play is the one on disk.
static void generate_start_map()
{
    print_and_log(get_language_string(TEXT_GENERATING_LANDSCAPE));
    generate_landscape((uint32_t)time(nullptr));
    snprintf(server_config.map_name, sizeof server_config.map_name, "%s", GENERATED_MAP_NAME);
    // The map name is already "gen" at this point, so it holds whether or not the save succeeds.
    if (save_generated_map() != 0)
        return;
    StagedMap saved;
    if (stage_map_file(GENERATED_MAP_NAME, &saved) == 0)
        place_staged_map(&saved);
}

static int open_game_host(uint32_t max_players)
{
    ENetAddress address;
    address.host = ENET_HOST_ANY;
    address.port = GAME_PORT;
    game_host = create_net_host(&address, max_players);
    // A host without its compressor is destroyed and set to nullptr, so the check below reports it
    // like a port that could not be opened.
    if (game_host && set_game_host_compressor(game_host) != 0) {
        enet_host_destroy(game_host);
        game_host = nullptr;
    }
    if (!game_host) {
        print_and_log(get_language_string(TEXT_GAME_PORT_FAILED));
        pause_console();
        return -3;
    }
    print_and_log(get_language_string(TEXT_GAME_PORT_LISTENING));
    return 0;
}

// An unreachable master server is only reported, and the game starts unlisted. Only a registration
// that cannot be sent over an established link gives -1 and ends the start-up.
static int register_with_master(uint32_t max_players, const char* server_name)
{
    print_and_log(get_language_string(TEXT_MASTER_CONNECTING));
    if (connect_to_master() != 0) {
        print_and_log(get_language_string(TEXT_MASTER_FAILED));
    } else {
        print_and_log(get_language_string(TEXT_MASTER_CONNECTED));
        if (send_master_registration(max_players, server_name) != 0) {
            print_and_log(get_language_string(TEXT_REGISTRATION_FAILED));
            pause_console();
            return -1;
        }
        print_and_log(get_language_string(TEXT_REGISTRATION_SENT));
    }
    print_and_log(get_language_string(TEXT_SERVER_STARTED));
    print_and_log(get_language_string(TEXT_WAITING_FOR_PLAYERS));
    return 0;
}

// The result is only printed; a failed lookup does not stop the start.
static void report_public_address()
{
    print_and_log(get_language_string(TEXT_LOOKING_UP_ADDRESS));
    char buffer[LOOKUP_BUFFER_SIZE];
    if (lookup_public_address(buffer) != 0)
        print_and_log(get_language_string(TEXT_NO_PUBLIC_ADDRESS));
    else
        print_and_log(get_language_string(TEXT_PUBLIC_ADDRESS, get_address_number(buffer)));
}

int start_server(StagedMap* map_file, int territory_control, uint32_t max_players, const char* server_name,
                 int register_server)
{
    seed_random((uint32_t)time(nullptr));
    free_all_player_slots();
    work_buffer_block = malloc(WORK_BUFFER_SIZE);
    if (!work_buffer_block)
        return -1;
    reset_game_state();
    char reason[MAP_REFUSAL_SIZE];
    // A map that grows past what a client takes once set up would lock
    // every newcomer out: it is refused like a bad file.
    if (!map_file || set_up_staged_map(map_file, reason) != 0) {
        if (map_file)
            report_refused_map(server_config.map_name, reason);
        generate_start_map();
        setup_received_map();
    }
    reset_clock();
    last_tick_time = 0.0;
    schedule_world_update();
    sweep_floating_pieces();
    game_mode = territory_control ? MODE_TC : MODE_CTF;
    install_game_mode(game_mode);
    reset_game_mode();
    prepare_map_stream();
    player_count = 0;
    player_count_changed = 0;
    last_second = time(nullptr);
    last_kicked_address = 0;
    if (enet_initialize() != 0)
        return -2;
    if (enter_program_folder() != 0)
        return -1;
    // Limited before both uses, so the host's peer count and the number sent to the master server
    // agree.
    if (max_players > (uint32_t)MAX_PLAYERS)
        max_players = MAX_PLAYERS;
    int result = open_game_host(max_players);
    if (result != 0)
        return result;
    if (register_server && register_with_master(max_players, server_name) != 0)
        return -1;
    report_public_address();
    return 0;
}

// Every negative result of the set-up is folded into one code per mode: a port failure, -3 from
// start_server, comes out as -2 after the console questions and as -1 after the configuration
// file.
extern "C" int init_kmr_server(int embedded_flag)
{
    embedded = embedded_flag;
    load_server_config();
    if (server_config.logging == 1)
        log_handle = open_log();
    // Installed once the log has been opened, so problems met from load_language onward can reach
    // the file.
    set_problem_log_hook(log_problem);
    // Only the low byte selects the language: 257 would select the same one as 1.
    load_language(server_config.language & 0xFF);
    if (server_config.interactive == 1)
        return setup_interactive() < 0 ? -2 : 0;
    return setup_from_config() < 0 ? -1 : 0;
}

// The host must go before enet_deinitialize, and the log closes last so that the steps before it
// can still write to it. Clearing the pointers keeps a later call from freeing the same block or
// host twice.
extern "C" int deinit_server()
{
    free(work_buffer_block);
    work_buffer_block = nullptr;
    work_buffer = nullptr;
    free_language();
    close_master_link();
    stop_map_transfers();
    if (game_host)
        enet_host_destroy(game_host);
    game_host = nullptr;
    enet_deinitialize();
    if (server_config.logging == 1) {
        close_log();
        log_handle = nullptr;
    }
    return 0;
}

extern "C" int kmr_server(int embedded_flag)
{
    int result = init_kmr_server(embedded_flag);
    if (result != 0)
        return result;
    return run_kmr_server();
}
