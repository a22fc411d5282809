/*
 * Sets up a loopback host as the master and builds the registration expected from a server. A
 * disconnect request just raises a flag, which the host's tick callback carries out.
 */
#include "tests/support/fake_master.h"

#include <algorithm>

int start_fake_master(FakeMaster* master, uint16_t port)
{
    master->host.on_tick = [master](LoopbackHost* loopback) {
        // The exchange clears the flag as it reads it, so requests made between two ticks count as
        // one.
        if (!master->disconnect_asked.exchange(0))
            return;
        for (size_t i = 0; i < loopback->host->peerCount; i++)
            if (loopback->host->peers[i].state == ENET_PEER_STATE_CONNECTED)
                enet_peer_disconnect(&loopback->host->peers[i], 0);
    };
    return start_loopback_host(&master->host, "127.0.0.1", 4, port);
}

void disconnect_fake_master_peers(FakeMaster* master)
{
    master->disconnect_asked = 1;
}

std::vector<uint8_t> make_master_registration(uint8_t max_players, const std::string& name)
{
    std::vector<uint8_t> bytes(1, max_players);
    // A name of 40 characters gives 1 + 31 + 1 = 33 bytes.
    for (size_t i = 0; i < std::min<size_t>(name.size(), 31); i++)
        bytes.push_back((uint8_t)name[i]);
    bytes.push_back(0);
    return bytes;
}
