#pragma once

// The server deletes every piece of its map that lost its support in the
// tick in which it was cut off; the clients turn the same pieces into debris.

// After a map has been set up: removes every unsupported piece of the map.
void sweep_floating_pieces();

// Removes the listed pieces not yet handled, last to first, marking them.
void remove_floating_pieces();

// find_floating_pieces, remove_floating_pieces, purge_floating_pieces.
void update_floating_pieces();
