#pragma once
// A stand-in for the public-address lookup service: a TCP listener on
// loopback that records each request and answers every connection with a
// scripted reply, piece by piece, then keeps silent for a while and closes.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct LookupPiece {
    int delay_ms; // before the piece is sent
    std::string bytes;
};

struct FakeLookup {
    std::vector<LookupPiece> reply; // set before start_fake_lookup
    int silent_ms = 0;              // after the reply, before closing
    int listen_socket = -1;
    uint16_t port = 0;
    std::thread thread;
    std::atomic<int> stopping{0};
    std::mutex lock;
    std::vector<std::string> requests;

    ~FakeLookup();
};

// Listens on 127.0.0.1 at port (0: an ephemeral one, then in lookup->port).
// 0 when it listens.
int start_fake_lookup(FakeLookup* lookup, uint16_t port = 0);
void stop_fake_lookup(FakeLookup* lookup);
std::vector<std::string> get_lookup_requests(FakeLookup* lookup);

// "HTTP/1.0 200 OK", a Content-Length of the body's size, and the body.
std::string make_lookup_reply(const std::string& body);
