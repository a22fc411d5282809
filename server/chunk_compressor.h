#pragma once
// The game host's range coder, minus the map stream: map chunks are deflate
// data it cannot shrink, and coding them would cost the tick thread about a
// tenth of a second per megabyte sent. A datagram that mostly carries map
// chunks goes out uncompressed, as ENet sends any datagram compression does
// not shrink; everything else is range coded as before. Clients need nothing
// new: they decode either form.
#include <enet/enet.h>

// Switches host to this compressor (instead of the plain range coder).
// 0 on success; on failure the host keeps what it had.
int set_game_host_compressor(ENetHost* host);
