#include "server/game_host_compressor.h"

#include "shared/messages.h"

namespace {

// Command headers are far shorter than any message this looks at.
constexpr size_t PAYLOAD_MIN = 64;

// Bytes of a buffer that the range coder cannot shrink: a map chunk's
// payload is deflate data; a WorldUpdate's non-zero bytes are floats (its
// zero entries, the slots nobody plays in, do shrink).
size_t count_incompressible(const ENetBuffer& b)
{
    const enet_uint8* data = static_cast<const enet_uint8*>(b.data);
    if (b.dataLength < PAYLOAD_MIN)
        return 0;
    if (data[0] == MSG_MAP_CHUNK)
        return b.dataLength;
    if (data[0] != MSG_WORLD_UPDATE)
        return 0;
    size_t dense = 0;
    for (size_t i = 0; i < b.dataLength; i++)
        dense += data[i] != 0;
    return dense;
}

size_t compress_where_it_pays(void* context, const ENetBuffer* buffers, size_t count, size_t in_limit,
                              enet_uint8* out, size_t out_limit)
{
    size_t incompressible = 0;
    for (size_t i = 0; i < count; i++)
        incompressible += count_incompressible(buffers[i]);
    if (incompressible * 2 >= in_limit)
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
    compressor.compress = compress_where_it_pays;
    compressor.decompress = enet_range_coder_decompress;
    compressor.destroy = enet_range_coder_destroy;
    enet_host_compress(host, &compressor);
    return 0;
}
