/*
 * Asks a web service for this machine's public IPv4 address over a small HTTP exchange and leaves
 * it as dotted text. One caller buffer of LOOKUP_BUFFER_SIZE bytes holds in turn the request, the
 * raw reply and the address, so each stage must be finished before the next overwrites it. Sending
 * and receiving share one deadline, while connecting has its own limit. A result of 1 means
 * failure and leaves the buffer an empty string.
 */
#include "server/address_lookup.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using LookupClock = std::chrono::steady_clock;

int open_tcp_socket()
{
    return socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
}

// Makes the socket non-blocking for the connect alone, so that poll can bound the wait, then
// restores the caller's flags whether or not the connection succeeded.
int connect_socket(int socket, const sockaddr_in* address)
{
    int flags = fcntl(socket, F_GETFL);
    if (flags < 0 || fcntl(socket, F_SETFL, flags | O_NONBLOCK) != 0)
        return -1;
    int result = connect(socket, reinterpret_cast<const sockaddr*>(address), sizeof *address);
    if (result != 0 && errno == EINPROGRESS) {
        pollfd waiting = {socket, POLLOUT, 0};
        int error = 0;
        socklen_t error_size = sizeof error;
        // A refused connection also ends the poll, so SO_ERROR decides whether the connect really
        // succeeded.
        if (poll(&waiting, 1, LOOKUP_CONNECT_MS) == 1 &&
            getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &error_size) == 0 && error == 0)
            result = 0;
    }
    if (fcntl(socket, F_SETFL, flags) != 0)
        return -1;
    return result == 0 ? 0 : -1;
}

int set_receive_timeout(int socket)
{
    timeval wait = {LOOKUP_RECEIVE_MS / 1000, 0};
    return setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait) == 0 ? 0 : -1;
}

// Zero or negative once the deadline has passed; a remainder under one millisecond also counts as
// zero. The steady clock keeps changes of the system time out of it.
static long get_milliseconds_left(LookupClock::time_point deadline)
{
    return (long)std::chrono::duration_cast<std::chrono::milliseconds>(deadline - LookupClock::now()).count();
}

static int send_whole(int socket, const char* data, size_t length, LookupClock::time_point deadline)
{
    while (length > 0) {
        if (get_milliseconds_left(deadline) <= 0)
            return -1;
        // send may accept only part of the data, hence the loop. MSG_NOSIGNAL turns a connection
        // closed by the peer into an error return instead of a SIGPIPE, which would by default end
        // the process.
        ssize_t sent = send(socket, data, length, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return -1;
        data += sent;
        length -= (size_t)sent;
    }
    return 0;
}

// Collects the reply until the service closes, a receive fails or waits
// too long, the buffer is full or the exchange runs out of time.
static size_t receive_reply(int socket, char* buffer, LookupClock::time_point deadline)
{
    size_t length = 0;
    // The last byte stays free for the terminating NUL.
    while (length < LOOKUP_BUFFER_SIZE - 1) {
        long left = get_milliseconds_left(deadline);
        if (left <= 0)
            break;
        pollfd waiting = {socket, POLLIN, 0};
        // Each wait is capped by the time left as well, so a service that trickles bytes cannot
        // stretch the exchange by renewing the receive wait.
        int ready = poll(&waiting, 1, (int)(left < LOOKUP_RECEIVE_MS ? left : LOOKUP_RECEIVE_MS));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        ssize_t got = recv(socket, buffer + length, LOOKUP_BUFFER_SIZE - 1 - length, 0);
        if (got < 0 && errno == EINTR)
            continue;
        // Zero is the peer's orderly close. Whatever ended the loop, the bytes received so far are
        // kept and the parser judges them.
        if (got <= 0)
            break;
        length += (size_t)got;
    }
    buffer[length] = '\0';
    return length;
}

static int resolve_lookup_host(const char* host_name, uint16_t port, sockaddr_in* address)
{
    addrinfo hints;
    memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host_name, nullptr, &hints, &found) != 0 || !found)
        return -1;
    // The AF_INET hint makes this a sockaddr_in. Only the first result is used, copied out before
    // the list is freed.
    memcpy(address, found->ai_addr, sizeof *address);
    address->sin_port = htons(port);
    freeaddrinfo(found);
    return 0;
}

int lookup_public_address_at(const char* host_name, uint16_t port, char* buffer)
{
    buffer[0] = '\0';
    sockaddr_in address;
    if (resolve_lookup_host(host_name, port, &address) != 0)
        return 1;
    int socket = open_tcp_socket();
    if (socket < 0)
        return 1;
    // Starts after the name is resolved; time spent connecting shortens what is left for sending
    // and receiving.
    LookupClock::time_point deadline = LookupClock::now() + std::chrono::milliseconds(LOOKUP_EXCHANGE_MS);
    size_t length = 0;
    int request = snprintf(buffer, LOOKUP_BUFFER_SIZE,
                           "GET /n09230945.asp HTTP/1.0\r\nAccept: */*\r\nHost: %s\r\nUser-Agent: MSIE\r\n\r\n",
                           host_name);
    int result = 1;
    // snprintf returns the length it needed, so a host name too long for the buffer is caught
    // here, before anything is sent.
    if (request > 0 && (size_t)request < LOOKUP_BUFFER_SIZE && set_receive_timeout(socket) == 0 &&
        connect_socket(socket, &address) == 0 && send_whole(socket, buffer, (size_t)request, deadline) == 0) {
        length = receive_reply(socket, buffer, deadline);
        result = 0;
    }
    close(socket);
    if (result != 0) {
        buffer[0] = '\0';
        return 1;
    }
    return parse_lookup_reply(buffer, length);
}

int lookup_public_address(char* buffer)
{
    return lookup_public_address_at(KMR_ADDRESS_LOOKUP_HOST, LOOKUP_PORT, buffer);
}

// The status line reads "HTTP/1.<digit> 200" and a blank or the line end.
static int has_ok_status(const char* reply)
{
    // The tests run left to right and stop at the first mismatch, so a short reply is never read
    // past its NUL.
    return strncmp(reply, "HTTP/1.", 7) == 0 && reply[7] >= '0' && reply[7] <= '9' &&
           strncmp(reply + 8, " 200", 4) == 0 && (reply[12] == ' ' || reply[12] == '\r');
}

// The Content-Length of the header lines between head and end: a decimal
// number between blanks. -1 when no line holds one.
static long find_content_length(const char* head, const char* end)
{
    static const char NAME[] = "content-length:";
    // Each step stands on the line break before a header line, which passes over the status line.
    for (const char* line = strstr(head, "\r\n"); line && line < end; line = strstr(line + 2, "\r\n")) {
        const char* p = line + 2;
        if (strncasecmp(p, NAME, sizeof NAME - 1) != 0)
            continue;
        p += sizeof NAME - 1;
        while (*p == ' ' || *p == '\t')
            p++;
        long value = 0;
        const char* digits = p;
        // Stops accumulating once the value reaches the buffer size, so a long number cannot
        // overflow; the parser later cuts it to the bytes that arrived.
        while (*p >= '0' && *p <= '9' && value < (long)LOOKUP_BUFFER_SIZE)
            value = value * 10 + (*p++ - '0');
        while (*p >= '0' && *p <= '9')
            p++;
        while (*p == ' ' || *p == '\t')
            p++;
        // The first matching header decides: an empty value or one such as "12 bytes" yields -1
        // without looking further.
        if (p == digits || strncmp(p, "\r\n", 2) != 0)
            return -1;
        return value;
    }
    return -1;
}

static int is_trailing_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Reduces the reply to the address in place. The buffer must hold LOOKUP_BUFFER_SIZE bytes, and
// the text is terminated first because the searches below rely on a NUL.
int parse_lookup_reply(char* buffer, size_t length)
{
    if (length >= LOOKUP_BUFFER_SIZE)
        length = LOOKUP_BUFFER_SIZE - 1;
    buffer[length] = '\0';
    const char* blank_line = strstr(buffer, "\r\n\r\n");
    long content_length = blank_line ? find_content_length(buffer, blank_line + 2) : -1;
    if (!has_ok_status(buffer) || content_length < 0) {
        buffer[0] = '\0';
        return 1;
    }
    const char* body = blank_line + 4;
    // Cannot wrap: the blank line was found before the NUL at length, so the body starts at or
    // before it.
    size_t available = length - (size_t)(body - buffer);
    size_t taken = (size_t)content_length < available ? (size_t)content_length : available;
    // Source and destination overlap, which memcpy does not allow.
    memmove(buffer, body, taken);
    buffer[taken] = '\0';
    // An address of 7 characters followed by CR LF has a body of 9 bytes and shrinks to 7.
    while (taken > 0 && is_trailing_blank(buffer[taken - 1]))
        buffer[--taken] = '\0';
    in_addr address;
    // inet_pton stops at the first NUL, so one inside the body would hide the text after it.
    if (taken == 0 || memchr(buffer, '\0', taken) || inet_pton(AF_INET, buffer, &address) != 1) {
        buffer[0] = '\0';
        return 1;
    }
    return 0;
}

// The first part lands in the lowest byte on any host: parts 1, 2, 3, 4 give 0x04030201. Text that
// is no dotted address gives 0xFFFFFFFF, as does the address whose four parts are all 255.
uint32_t get_address_number(const char* dotted)
{
    in_addr address;
    if (inet_pton(AF_INET, dotted, &address) != 1)
        return 0xFFFFFFFFu;
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&address.s_addr);
    return (uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 | (uint32_t)b[3] << 24;
}
