// fuzz-libs: server_lib
// Any bytes as the address-lookup service's reply: the parser must stay
// inside its buffer and hand back either a dotted IPv4 address or nothing.
#include "server/address_lookup.h"

#include <arpa/inet.h>

#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The buffer the lookup receives into, exactly as long, so a read or
    // write past it is caught; a reply longer than the buffer is cut.
    std::vector<char> buffer(LOOKUP_BUFFER_SIZE);
    memcpy(buffer.data(), data, size < buffer.size() ? size : buffer.size());
    int result = parse_lookup_reply(buffer.data(), size);
    if (!memchr(buffer.data(), '\0', buffer.size()))
        abort();
    in_addr address;
    if (result == 0 && inet_pton(AF_INET, buffer.data(), &address) != 1)
        abort();
    if (result != 0 && (result != 1 || buffer[0] != '\0'))
        abort();
    return 0;
}
