#pragma once
// The game host's range coder, where it pays. Map chunks are deflate data it
// cannot shrink, and a busy WorldUpdate is floats it shrinks by a few
// percent; coding them costs the tick thread about 40 microseconds per
// kilobyte (a tenth of a second per megabyte of map, over a millisecond per
// WorldUpdate round with 32 players). A datagram that mostly carries such
// bytes goes out uncompressed, as ENet sends any datagram that compression
// does not shrink; everything else is range coded as before. Clients need
// nothing new: they decode either form.
#include <enet/enet.h>

// Switches host to this compressor (instead of the plain range coder).
// 0 on success; on failure the host keeps what it had.
int set_game_host_compressor(ENetHost* host);
