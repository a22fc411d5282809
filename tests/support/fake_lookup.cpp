/*
 * Plays a scripted reply to each client on loopback, from one thread that serves them one after
 * another. A request is read and stored under the lock, then the pieces go out with their delays,
 * followed by a silence and the close. The script is read without the lock, so it must not change
 * while the thread runs. The delays and the accept loop watch the stopping flag, and stopping
 * joins the thread before closing the listening socket.
 */
#include "tests/support/fake_lookup.h"

#include <chrono>
#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using FakeClock = std::chrono::steady_clock;

// Sleeps up to ms, returning early when the fake is being stopped.
static void wait_unless_stopping(FakeLookup* lookup, int ms)
{
    FakeClock::time_point end = FakeClock::now() + std::chrono::milliseconds(ms);
    while (!lookup->stopping && FakeClock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// The request up to its blank line, or what came within two seconds.
static std::string read_request(int client)
{
    std::string request;
    FakeClock::time_point end = FakeClock::now() + std::chrono::seconds(2);
    while (request.find("\r\n\r\n") == std::string::npos && FakeClock::now() < end) {
        pollfd waiting = {client, POLLIN, 0};
        // The short poll brings the loop back to its deadline even when the client sends nothing.
        if (poll(&waiting, 1, 50) != 1)
            continue;
        char piece[512];
        ssize_t got = recv(client, piece, sizeof piece, 0);
        if (got <= 0)
            break;
        request.append(piece, (size_t)got);
    }
    return request;
}

static void serve_client(FakeLookup* lookup, int client)
{
    std::string request = read_request(client);
    {
        std::lock_guard<std::mutex> guard(lookup->lock);
        // Stored before the reply starts, so a client that has seen any of the reply can rely on
        // its request being listed.
        lookup->requests.push_back(request);
    }
    for (const LookupPiece& piece : lookup->reply) {
        // Delays add up: pieces with 100 and 200 ms go out about 100 and 300 ms after the request.
        // During a stop the waits end early and the remaining pieces follow at once.
        wait_unless_stopping(lookup, piece.delay_ms);
        if (send(client, piece.bytes.data(), piece.bytes.size(), MSG_NOSIGNAL) < 0)
            break;
    }
    // The connection stays open here, so the client sees neither data nor an end of input.
    wait_unless_stopping(lookup, lookup->silent_ms);
    close(client);
}

static void run_fake_lookup(FakeLookup* lookup)
{
    while (!lookup->stopping) {
        pollfd waiting = {lookup->listen_socket, POLLIN, 0};
        if (poll(&waiting, 1, 20) != 1)
            continue;
        int client = accept(lookup->listen_socket, nullptr, nullptr);
        // Further clients wait in the listen queue until this one is closed.
        if (client >= 0)
            serve_client(lookup, client);
    }
}

int start_fake_lookup(FakeLookup* lookup, uint16_t port)
{
    lookup->listen_socket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (lookup->listen_socket < 0)
        return 1;
    int on = 1;
    // Lets a fixed port be bound again while connections of an earlier run are still in TIME_WAIT.
    setsockopt(lookup->listen_socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address;
    memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    socklen_t size = sizeof address;
    if (bind(lookup->listen_socket, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        listen(lookup->listen_socket, 4) != 0 ||
        getsockname(lookup->listen_socket, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        close(lookup->listen_socket);
        // The -1 keeps the destructor from closing this descriptor number a second time.
        lookup->listen_socket = -1;
        return 1;
    }
    lookup->port = ntohs(address.sin_port);
    lookup->thread = std::thread(run_fake_lookup, lookup);
    return 0;
}

void stop_fake_lookup(FakeLookup* lookup)
{
    lookup->stopping = 1;
    if (lookup->thread.joinable())
        lookup->thread.join();
    if (lookup->listen_socket >= 0)
        close(lookup->listen_socket);
    lookup->listen_socket = -1;
}

FakeLookup::~FakeLookup()
{
    stop_fake_lookup(this);
}

std::vector<std::string> get_lookup_requests(FakeLookup* lookup)
{
    std::lock_guard<std::mutex> guard(lookup->lock);
    return lookup->requests;
}

std::string make_lookup_reply(const std::string& body)
{
    return "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}
