#include "server/pending_steps.h"

void admit_connection(ENetEvent*)
{
}

void dispatch_packet(ENetEvent* event)
{
    // A received packet is destroyed once its handler ran.
    enet_packet_destroy(event->packet);
}

void handle_disconnect(ENetEvent*)
{
}

void send_state_data(Player*)
{
}

void remove_player(int32_t, int32_t)
{
}

void grant_admin(int32_t)
{
}

void end_expired_vote(time_t)
{
}

void clear_vote_kick()
{
}

void send_map(Player*)
{
}

void update_players(time_t)
{
}

void schedule_world_update()
{
}

void update_grenades()
{
}

void clear_live_grenades()
{
}

void install_game_mode(int32_t)
{
}

void reset_game_mode()
{
}

void settle_game_mode_objects()
{
}
