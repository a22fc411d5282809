#pragma once
// A living player's report of a block he builds or destroys: checked,
// applied to the server's map and passed to every peer, which applies it
// only then. Bounds and the action number are checked before (message
// table); what is refused is dropped silently.
#include "shared/messages.h"

constexpr float SPADE_REACH = 4.0f;
constexpr int FLOOD_LIMIT = 10;

void handle_block_action(int slot, BlockAction* message);
