#pragma once

// The local player's death and respawn as the client sees them.

// The server reported the local player killed while he was alive: a pulled
// grenade falls from his hand and the view follows the body.
void handle_local_death();

// The server respawns the local player: tool, colour and view back to their
// defaults.
void prepare_local_respawn();
