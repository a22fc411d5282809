#include "server/map_transfer.h"

#include "engine/map/map_stream.h"
#include "engine/map/voxel_storage.h"
#include "engine/platform/code_page.h"
#include "server/remove_player.h"
#include "server/server_state.h"
#include "shared/messages.h"
#include "shared/net_host.h"
#include "shared/net_send.h"
#include "shared/player.h"
#include "shared/problem_report.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

size_t map_stream_limit = MAP_STREAM_MAX_BYTES;

namespace {

enum JobState { JOB_WAITING, JOB_DONE, JOB_FAILED };

// One copy of the map and its compressed stream. The tick thread fills
// columns before the job is queued and reads stream only once state says
// JOB_DONE; the worker touches nothing else.
struct MapStreamJob {
    uint8_t* columns = nullptr;
    size_t column_bytes = 0;
    uint8_t* stream = nullptr;
    size_t stream_bytes = 0;
    uint32_t revision = 0;
    std::atomic<int> state{JOB_WAITING};

    ~MapStreamJob()
    {
        free(columns);
        free(stream);
    }
};

using JobRef = std::shared_ptr<MapStreamJob>;

struct MapTransfer {
    int active = 0;
    uint64_t order = 0; // when it started: the earliest is served first
    JobRef job;
    int started = 0;   // MapStart queued
    size_t offset = 0; // stream bytes queued in chunks
    std::vector<ENetPacket*> held;
};

void compress_job(MapStreamJob* job)
{
    // compressBound gives room for any input, so only a failing allocation
    // or zlib itself can fail here.
    uLongf room = compressBound((uLong)job->column_bytes);
    job->stream = static_cast<uint8_t*>(malloc(room));
    int result = Z_MEM_ERROR;
    if (job->stream)
        result = compress2(job->stream, &room, job->columns, (uLong)job->column_bytes, Z_DEFAULT_COMPRESSION);
    free(job->columns);
    job->columns = nullptr;
    int ok = result == Z_OK && room <= map_stream_limit;
    job->stream_bytes = ok ? room : 0;
    job->state.store(ok ? JOB_DONE : JOB_FAILED, std::memory_order_release);
}

// The compression thread, started with the first job and stopped at
// shutdown or when the program ends.
struct MapWorker {
    std::mutex lock;
    std::condition_variable wake;
    std::deque<JobRef> queue;
    std::thread thread;
    bool stopping = false;

    void run()
    {
        std::unique_lock<std::mutex> guard(lock);
        for (;;) {
            wake.wait(guard, [this] { return stopping || !queue.empty(); });
            if (stopping)
                return;
            JobRef job = queue.front();
            queue.pop_front();
            guard.unlock();
            compress_job(job.get());
            guard.lock();
        }
    }

    void submit(const JobRef& job)
    {
        std::lock_guard<std::mutex> guard(lock);
        if (!thread.joinable()) {
            stopping = false;
            thread = std::thread([this] { run(); });
        }
        queue.push_back(job);
        wake.notify_one();
    }

    void stop()
    {
        {
            std::lock_guard<std::mutex> guard(lock);
            stopping = true;
            queue.clear();
            wake.notify_one();
        }
        if (thread.joinable())
            thread.join();
    }

    ~MapWorker() { stop(); }
};

MapWorker worker;
MapTransfer transfers[MAX_PLAYERS];
JobRef current_job; // the stream of the map as it was at map_revision
uint64_t transfers_started;

// The stream of the map as it is now: the current job while nothing changed
// since its copy, else a new copy queued for compression.
JobRef get_current_job()
{
    if (current_job && current_job->revision == map_revision && current_job->state.load() != JOB_FAILED)
        return current_job;
    JobRef job = std::make_shared<MapStreamJob>();
    job->revision = map_revision;
    size_t size = get_map_stream_size();
    job->columns = static_cast<uint8_t*>(malloc(size ? size : 1));
    if (!job->columns || copy_map_stream(job->columns, size) != size) {
        job->state.store(JOB_FAILED);
        return job;
    }
    job->column_bytes = size;
    current_job = job;
    worker.submit(job);
    return job;
}

void release_held(MapTransfer& t)
{
    for (ENetPacket* packet : t.held) {
        packet->referenceCount--;
        release_unsent_packet(packet);
    }
    t.held.clear();
}

void start_transfer(int slot, const JobRef& job)
{
    MapTransfer& t = transfers[slot];
    release_held(t);
    t.active = 1;
    t.order = transfers_started++;
    t.job = job;
    t.started = 0;
    t.offset = 0;
}

ENetPeer* get_slot_peer(int slot)
{
    return static_cast<ENetPeer*>(players[slot].peer);
}

// Queues what was held for slot, in order, now that its stream is queued.
void finish_transfer(int slot)
{
    MapTransfer& t = transfers[slot];
    ENetPeer* peer = get_slot_peer(slot);
    for (ENetPacket* packet : t.held) {
        if (peer)
            enet_peer_send(peer, NET_CHANNEL, packet);
        packet->referenceCount--;
        release_unsent_packet(packet);
    }
    t.held.clear();
    t.active = 0;
    t.job.reset();
}

void drop_failed_transfer(int slot)
{
    char name[PLAYER_NAME_SIZE * 3 + 3] = "";
    if (players[slot].name[0]) {
        char utf8[PLAYER_NAME_SIZE * 3];
        utf8_from_cp1252(utf8, sizeof utf8, players[slot].name);
        snprintf(name, sizeof name, " (%s)", utf8);
    }
    report_problem("Player %d%s is dropped: the map stream for him could not be made", slot, name);
    ENetPeer* peer = get_slot_peer(slot);
    cancel_map_transfer(slot);
    if (peer)
        enet_peer_disconnect(peer, 0);
    remove_player(REMOVE_LEAVE, slot);
}

// Queues up to budget chunks of slot's stream; returns how many it queued.
int feed_transfer(int slot, int budget)
{
    MapTransfer& t = transfers[slot];
    ENetPeer* peer = get_slot_peer(slot);
    const MapStreamJob& job = *t.job;
    if (!t.started) {
        MapStart start{};
        start.id = MSG_MAP_START;
        start.size = (uint32_t)job.stream_bytes;
        send_message(peer, MESSAGE_TO_CLIENT, &start, sizeof start);
        t.started = 1;
    } else if (!enet_list_empty(&peer->outgoingCommands)) {
        return 0; // the previous chunks are still leaving
    }
    int queued = 0;
    MapChunk chunk;
    chunk.id = MSG_MAP_CHUNK;
    while (queued < budget && queued < MAP_CHUNKS_PER_PLAYER_TICK && t.offset < job.stream_bytes) {
        size_t count = std::min<size_t>(MAP_CHUNK_DATA_SIZE, job.stream_bytes - t.offset);
        memcpy(chunk.data, job.stream + t.offset, count);
        if (send_message(peer, MESSAGE_TO_CLIENT, &chunk, 1 + count) != 0)
            break;
        t.offset += count;
        queued++;
    }
    if (t.offset >= job.stream_bytes)
        finish_transfer(slot);
    return queued;
}

} // namespace

void send_map(Player* player)
{
    JobRef job = get_current_job();
    if (player) {
        if (player->id >= 0 && player->id < MAX_PLAYERS)
            start_transfer(player->id, job);
        return;
    }
    for (int i = 0; i < MAX_PLAYERS; i++)
        if (players[i].connected && players[i].peer)
            start_transfer(i, job);
}

void service_map_transfers()
{
    int waiting[MAX_PLAYERS];
    int count = 0;
    for (int i = 0; i < MAX_PLAYERS; i++)
        if (transfers[i].active)
            waiting[count++] = i;
    std::sort(waiting, waiting + count, [](int a, int b) { return transfers[a].order < transfers[b].order; });
    int budget = MAP_CHUNKS_PER_TICK;
    bool sent = false;
    for (int n = 0; n < count; n++) {
        int slot = waiting[n];
        MapTransfer& t = transfers[slot];
        if (!t.active)
            continue;
        int state = t.job->state.load(std::memory_order_acquire);
        if (state == JOB_FAILED) {
            drop_failed_transfer(slot);
            continue;
        }
        if (state != JOB_DONE || !get_slot_peer(slot))
            continue;
        if (budget <= 0 && t.started)
            continue;
        budget -= feed_transfer(slot, budget);
        sent = true;
    }
    // The chunks leave now rather than at the next tick's service.
    if (sent && game_host)
        enet_host_flush(game_host);
}

int is_map_transfer_pending(int slot)
{
    return slot >= 0 && slot < MAX_PLAYERS && transfers[slot].active;
}

int hold_for_map_transfer(int slot, ENetPacket* packet)
{
    if (!is_map_transfer_pending(slot) || !packet)
        return 0;
    packet->referenceCount++;
    transfers[slot].held.push_back(packet);
    return 1;
}

void cancel_map_transfer(int slot)
{
    if (slot < 0 || slot >= MAX_PLAYERS)
        return;
    MapTransfer& t = transfers[slot];
    release_held(t);
    t.active = 0;
    t.job.reset();
}

void stop_map_transfers()
{
    for (int i = 0; i < MAX_PLAYERS; i++)
        cancel_map_transfer(i);
    worker.stop();
    current_job.reset();
}
