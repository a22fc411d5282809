#pragma once
// The server's public IPv4 address, asked of a web service over one plain
// HTTP/1.0 exchange, so the operator can tell players the number the
// client's command line takes. Runs once, blocking, with time-outs.
#include <cstddef>
#include <cstdint>

struct sockaddr_in;

constexpr size_t LOOKUP_BUFFER_SIZE = 512;
constexpr uint16_t LOOKUP_PORT = 80;
constexpr int LOOKUP_CONNECT_MS = 3000;
constexpr int LOOKUP_RECEIVE_MS = 3000;
constexpr int LOOKUP_EXCHANGE_MS = 10000;

// An IPv4 stream socket, or -1.
int open_tcp_socket();
// Connects within LOOKUP_CONNECT_MS. 0, or -1.
int connect_socket(int socket, const sockaddr_in* address);
// Each receive waits at most LOOKUP_RECEIVE_MS. 0, or -1.
int set_receive_timeout(int socket);

// Asks the built-in lookup service. 0 with the address, in dotted form, at
// the start of buffer (LOOKUP_BUFFER_SIZE bytes); 1 on any failure.
int lookup_public_address(char* buffer);
int lookup_public_address_at(const char* host_name, uint16_t port, char* buffer);

// Checks a reply of length bytes in buffer: status 200, a decimal
// Content-Length in the header block, and a body (as far as the length and
// the reply go) that is a strict dotted IPv4 address, with trailing blanks
// and line ends allowed. 0 with the bare address moved to the buffer's
// start; 1 otherwise.
int parse_lookup_reply(char* buffer, size_t length);

// The dotted address a.b.c.d as a + 256 b + 65536 c + 16777216 d, the number
// the client's command line takes; all ones for a text that is no address.
uint32_t get_address_number(const char* dotted);
