#pragma once
// A stand-in for the master server: an ENet host on loopback at the
// master's port that records every event (connect data, packets with their
// channel and flags, disconnections) and can close the link on request.
#include "tests/support/loopback_host.h"

#include <atomic>
#include <string>
#include <vector>

constexpr uint16_t FAKE_MASTER_PORT = 32886;

struct FakeMaster {
    LoopbackHost host;
    std::atomic<int> disconnect_asked{0};
};

// 0 when it listens.
int start_fake_master(FakeMaster* master, uint16_t port = FAKE_MASTER_PORT);

// Disconnects every connected peer from the host's own thread.
void disconnect_fake_master_peers(FakeMaster* master);

// The MasterRegistration the server sends: the limit, the name cut to 31
// characters, a NUL.
std::vector<uint8_t> make_master_registration(uint8_t max_players, const std::string& name);
