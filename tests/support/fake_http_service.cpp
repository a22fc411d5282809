/*
 * Answers HTTP requests on loopback with one configured reply, using one thread to accept and a
 * further one for each connection. A connection thread reads the request up to its blank line,
 * copies the settings under the lock, then replies or hangs. Tests change the settings under the
 * same lock, so a new reply applies to requests that have not yet reached that copy. Stopping
 * raises an atomic flag which the waits look at, then joins the threads.
 */
#include "tests/support/fake_http_service.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

// Waits for the socket to become readable; false when stopping or after the
// time-out.
bool wait_readable(FakeHttpService* service, int fd, int timeout_ms)
{
    // Polling in slices of 20 ms lets a stop be noticed soon; a time-out of 100 ms is five slices.
    // A closed connection also counts as readable, and the recv that follows then returns 0.
    for (int waited = 0; waited < timeout_ms && !service->stopping; waited += 20) {
        pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, 20) > 0)
            return true;
    }
    return false;
}

void send_all(int fd, const std::string& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        // send may take just part of the bytes, hence the loop. MSG_NOSIGNAL turns a client that
        // has gone into an error return, where SIGPIPE would end the test program.
        ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += (size_t)n;
    }
}

void serve_connection(FakeHttpService* service, int fd)
{
    std::string request;
    char buffer[4096];
    // The head can arrive in several pieces, and each piece may take up to five seconds.
    while (request.find("\r\n\r\n") == std::string::npos && wait_readable(service, fd, 5000)) {
        ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        request.append(buffer, (size_t)n);
    }
    bool hang;
    int status;
    std::string body;
    {
        std::lock_guard<std::mutex> guard(service->lock);
        // A connection that closes or times out before its blank line is counted too.
        service->requests++;
        size_t space = request.find(' ');
        size_t end = space == std::string::npos ? space : request.find(' ', space + 1);
        // In "GET /heartbeat HTTP/1.1" the spaces are at 3 and 14, so this takes 10 characters
        // from 4: "/heartbeat". Without a second space the earlier path stays.
        if (end != std::string::npos)
            service->last_path = request.substr(space + 1, end - space - 1);
        // The settings are copied so that the lock is not held through a slow send or a hang.
        hang = service->hang;
        status = service->status;
        body = service->body;
    }
    if (hang) {
        // Until the client gives up (it closes) or the service stops.
        while (wait_readable(service, fd, 60000) && recv(fd, buffer, sizeof buffer, 0) > 0) {
        }
    } else {
        char header[256];
        snprintf(header, sizeof header, "HTTP/1.1 %d Fake\r\nContent-Length: %zu\r\nConnection: close\r\n\r\n", status,
                 body.size());
        send_all(fd, header + body);
    }
    close(fd);
    std::lock_guard<std::mutex> guard(service->lock);
    service->open_now--;
}

void run_service(FakeHttpService* service)
{
    while (!service->stopping) {
        if (!wait_readable(service, service->listen_fd, 100))
            continue;
        int fd = accept(service->listen_fd, nullptr, nullptr);
        if (fd < 0)
            continue;
        std::lock_guard<std::mutex> guard(service->lock);
        // Counted before the connection's thread starts, so most_open does not depend on when that
        // thread gets to run.
        service->open_now++;
        if (service->open_now > service->most_open)
            service->most_open = service->open_now;
        service->connections.emplace_back(serve_connection, service, fd);
    }
}

} // namespace

FakeHttpService::~FakeHttpService()
{
    stop_fake_http_service(this);
}

int start_fake_http_service(FakeHttpService* service)
{
    service->listen_fd = socket(AF_INET, SOCK_STREAM, 0);
    if (service->listen_fd < 0)
        return 1;
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port is still 0 here, which asks for an ephemeral one; getsockname reads back which it
    // was.
    if (bind(service->listen_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(service->listen_fd, 16) != 0 ||
        getsockname(service->listen_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 1;
    service->port = ntohs(address.sin_port);
    service->thread = std::thread(run_service, service);
    return 0;
}

void stop_fake_http_service(FakeHttpService* service)
{
    service->stopping = 1;
    // The accept thread goes first: it adds to connections, which must not grow while the loop
    // below walks it.
    if (service->thread.joinable())
        service->thread.join();
    for (std::thread& t : service->connections)
        if (t.joinable())
            t.join();
    service->connections.clear();
    if (service->listen_fd >= 0)
        close(service->listen_fd);
    service->listen_fd = -1;
}

void set_fake_http_reply(FakeHttpService* service, int status, const std::string& body)
{
    std::lock_guard<std::mutex> guard(service->lock);
    service->status = status;
    service->body = body;
}

void set_fake_http_hang(FakeHttpService* service, bool hang)
{
    std::lock_guard<std::mutex> guard(service->lock);
    service->hang = hang;
}

std::string get_fake_http_url(const FakeHttpService* service)
{
    return "http://127.0.0.1:" + std::to_string(service->port) + "/heartbeat";
}

int get_fake_http_requests(FakeHttpService* service)
{
    std::lock_guard<std::mutex> guard(service->lock);
    return service->requests;
}
