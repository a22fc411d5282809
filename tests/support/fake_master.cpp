#include "tests/support/fake_master.h"

int start_fake_master(FakeMaster* master, uint16_t port)
{
    master->host.on_tick = [master](LoopbackHost* loopback) {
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
