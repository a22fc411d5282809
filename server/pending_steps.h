#pragma once
// Steps of start-up and of the tick that belong to the game's other parts
// (admission, dispatch, chat and lists, map transfer, floating pieces,
// player rules, grenades, game modes). Until each part is in place its step
// is an empty function here, called in its place in the order of the tick.
#include "server/floating_removal.h"
#include "shared/player.h"

#include <enet/enet.h>

#include <cstdint>
#include <ctime>

// remove_player modes.
constexpr int32_t REMOVE_LEAVE = 0;
constexpr int32_t REMOVE_KICK = 1;
constexpr int32_t REMOVE_BAN = 2;

// Admission and dispatch.
void admit_connection(ENetEvent* event);
void dispatch_packet(ENetEvent* event);
void handle_disconnect(ENetEvent* event);
// StateData to player, or to every connected peer with nullptr.
void send_state_data(Player* player);

// Chat, votekick, kick and ban.
void remove_player(int32_t mode, int32_t id);
void grant_admin(int32_t id);
// A running vote past its deadline ends with a Notice to every peer.
void end_expired_vote(time_t now);
// No vote runs (a new game).
void clear_vote_kick();

// The map transfer to player, or to every peer with nullptr.
void send_map(Player* player);


// Player rules and grenades.
void update_players(time_t now);
// The first WorldUpdate is due 0.1 s after the clock started.
void schedule_world_update();
void update_grenades();
// No grenade is live (a new game).
void clear_live_grenades();

// The game mode's operations, installed once for mode (MODE_CTF or MODE_TC).
void install_game_mode(int32_t mode);
void reset_game_mode();
void settle_game_mode_objects();
