// fuzz-libs: server_lib
// Any bytes as packets from a joined and from an unjoined player, through
// the server's dispatch and handlers. Each input is a sequence of packets:
// a byte choosing the sender (bit 0), a length byte, then that many bytes.
#include "engine/map/map_stream.h"
#include "server/dispatch.h"
#include "server/game_host_compressor.h"
#include "server/game_mode.h"
#include "server/map_transfer.h"
#include "server/player_updates.h"
#include "server/server_state.h"
#include "server/tick_loop.h"
#include "shared/clock.h"
#include "shared/map_setup.h"
#include "shared/net_host.h"
#include "shared/player.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

ENetHost* clients[2];
ENetPeer* server_peers[2];
long runs;

// Flat ground from z 40, so spawns, builds and digs all find their cells.
std::vector<uint8_t> make_ground()
{
    std::vector<uint8_t> map;
    for (int i = 0; i < 512 * 512; i++) {
        const uint8_t column[12] = {0, 40, 41, 0, 0x44, 0x77, 0x44, 0, 0x44, 0x77, 0x44, 0};
        map.insert(map.end(), column, column + sizeof column);
    }
    return map;
}

void service_all()
{
    for (ENetHost* client : clients) {
        ENetEvent event;
        while (enet_host_service(client, &event, 0) > 0)
            if (event.type == ENET_EVENT_TYPE_RECEIVE)
                enet_packet_destroy(event.packet);
    }
    service_game_host();
    // The end of a tick, where newcomers get their copy of the map.
    take_map_copy();
}

// Puts both slots back: slot 0 a living player of team 0, slot 1 connected
// without a team, whatever the last input did to them.
void restore_players()
{
    for (int slot = 0; slot < 2; slot++) {
        Player& p = players[slot];
        if (!p.connected) {
            p.connected = 1;
            player_count++;
        }
        p.peer = server_peers[slot];
        server_peers[slot]->data = &p.id;
        p.id = slot;
        p.spam_count = 0;
        p.admin = slot == 0 && runs % 2;
    }
    Player& joined = players[0];
    if (joined.team < 0 || !joined.alive) {
        init_player_slot(&joined, TOOL_WEAPON, WEAPON_SEMI, 0, 0, 0, DEFAULT_BLOCK_COLOR, "fuzz");
        spawn_player(0, 100.5f, 200.5f);
    }
    joined.tool = (int32_t)(runs % 4);
    players[1].team = TEAM_NONE;
    players[1].alive = 0;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (enet_initialize() != 0)
        abort();
    std::vector<uint8_t> ground = make_ground();
    if (load_map_stream(ground.data(), ground.size()) != MAP_OK)
        abort();
    install_game_mode(MODE_CTF);
    reset_game_mode();
    for (Player& p : players)
        p.team = TEAM_NONE;
    ENetAddress address;
    enet_address_set_host(&address, "127.0.0.1");
    address.port = 0;
    game_host = create_net_host(&address, 4);
    if (!game_host || set_game_host_compressor(game_host) != 0)
        abort();
    ENetAddress bound;
    enet_socket_get_address(game_host->socket, &bound);
    for (ENetHost*& client : clients) {
        client = create_net_host(nullptr, 1);
        if (!client || !enet_host_connect(client, &bound, NET_CHANNEL_COUNT, CLIENT_CONNECT_DATA))
            abort();
    }
    reset_clock();
    for (int i = 0; i < 5000 && (player_count < 2 || is_map_transfer_pending(0) || is_map_transfer_pending(1)); i++)
        service_all();
    if (player_count < 2)
        abort();
    for (int slot = 0; slot < 2; slot++)
        server_peers[slot] = static_cast<ENetPeer*>(players[slot].peer);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    restore_players();
    size_t at = 0;
    while (at + 2 <= size) {
        int slot = data[at] & 1;
        size_t length = data[at + 1];
        at += 2;
        if (length > size - at)
            length = size - at;
        ENetPacket* packet = enet_packet_create(data + at, length, ENET_PACKET_FLAG_RELIABLE);
        at += length;
        if (!packet)
            continue;
        ENetEvent event{};
        event.type = ENET_EVENT_TYPE_RECEIVE;
        event.peer = server_peers[slot];
        event.packet = packet;
        dispatch_packet(&event);
        restore_players();
    }
    read_clock();
    frame_time = 1.0 / 60.0;
    update_players(time(nullptr));
    if (++runs % 64 == 0)
        service_all();
    return 0;
}
