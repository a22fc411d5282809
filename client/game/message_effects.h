#pragma once
#include "shared/messages.h"

// The in-game effect of each server message, by the part of the game it
// changes. Each takes a record its reader has checked against the message
// table and returns GAME_MESSAGE_APPLIED, or GAME_MESSAGE_DROPPED when a
// check that needs the client's own state fails (then nothing changed).

// Players.
int apply_position_data(const MessageRecord& record);
int apply_world_update(const MessageRecord& record);
int apply_input_data(const MessageRecord& record);
int apply_hit(const MessageRecord& record);
int apply_set_tool(const MessageRecord& record);
int apply_block_color(const MessageRecord& record);
int apply_create_player(const MessageRecord& record);
int apply_player_left(const MessageRecord& record);
int apply_restock(const MessageRecord& record);
int apply_weapon_reload(const MessageRecord& record);
int apply_kill(const MessageRecord& record);

// The map and the world.
int apply_grenade_throw(const MessageRecord& record);
int apply_block_action(const MessageRecord& record);
int apply_fog_color(const MessageRecord& record);

// The game modes.
int apply_move_object(const MessageRecord& record);
int apply_territory_capture(const MessageRecord& record);
int apply_capture_progress(const MessageRecord& record);
int apply_intel_capture(const MessageRecord& record);
int apply_intel_pickup(const MessageRecord& record);
int apply_intel_drop(const MessageRecord& record);

// Texts.
int apply_chat_message(const MessageRecord& record);
int apply_notice(const MessageRecord& record);
int apply_map_change_notice(const MessageRecord& record);
