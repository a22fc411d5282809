/*
 * Gives an ENet host a range coder that first adds up the map chunk payloads in a datagram and,
 * when they make up half of it or more, returns 0, which makes ENet send it uncompressed.
 */
#include "server/chunk_compressor.h"

#include "shared/messages.h"

namespace {

// Command headers are far shorter than a chunk's payload.
constexpr size_t CHUNK_PAYLOAD_MIN = 64;

size_t compress_unless_chunks(void* context, const ENetBuffer* buffers, size_t count, size_t in_limit,
                              enet_uint8* out, size_t out_limit)
{
    size_t chunk_bytes = 0;
    for (size_t i = 0; i < count; i++) {
        const ENetBuffer& b = buffers[i];
        if (b.dataLength >= CHUNK_PAYLOAD_MIN && static_cast<const enet_uint8*>(b.data)[0] == MSG_MAP_CHUNK)
            chunk_bytes += b.dataLength;
    }
    // With an in_limit of 1000, chunk payloads of 500 bytes already skip the coder.
    if (chunk_bytes * 2 >= in_limit)
        return 0;
    return enet_range_coder_compress(context, buffers, count, in_limit, out, out_limit);
}

} // namespace

int set_game_host_compressor(ENetHost* host)
{
    if (!host)
        return -1;
    ENetCompressor compressor;
    compressor.context = enet_range_coder_create();
    if (!compressor.context)
        return -1;
    compressor.compress = compress_unless_chunks;
    compressor.decompress = enet_range_coder_decompress;
    compressor.destroy = enet_range_coder_destroy;
    // ENet copies the structure, so the local one may go; from here the host owns the context and
    // frees it through destroy.
    enet_host_compress(host, &compressor);
    return 0;
}
