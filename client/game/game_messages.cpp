#include "client/game/game_messages.h"

#include "client/game/client_events.h"
#include "client/game/fatal_exit.h"
#include "client/game/client_startup.h"
#include "client/game/frame_loop.h"
#include "client/game/loading_screen.h"
#include "shared/language.h"
#include "shared/language_text_names.h"
#include "shared/message_readers.h"

// The in-game effect of each message comes with the in-game message handling;
// until then the connection is serviced, a new map is loaded and everything
// else is released unread.

void poll_game_messages()
{
    ENetEvent event;
    while (take_client_event(&event)) {
        if (event.type == ENET_EVENT_TYPE_DISCONNECT)
            fatal_exit(get_language_string(TEXT_CONNECTION_LOST));
        if (event.type != ENET_EVENT_TYPE_RECEIVE)
            continue;
        if (get_packet_id(event.packet) == MSG_MAP_START) {
            uint32_t size = 0;
            int announced = read_announced_map_size(event.packet, &size);
            enet_packet_destroy(event.packet);
            if (!announced)
                continue;
            if (!is_map_size_allowed(size))
                fatal_exit(get_language_string(TEXT_MAP_DAMAGED));
            screen_state = SCREEN_LOADING;
            reset_session();
            poll_loading_messages(size);
            return;
        }
        enet_packet_destroy(event.packet);
    }
}
