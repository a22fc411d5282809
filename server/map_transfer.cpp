#include "server/map_transfer.h"

#include "engine/map/floating_pieces.h"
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
ThreadStarter map_worker_starter = start_system_thread;

namespace {

enum JobState { JOB_WAITING, JOB_DONE, JOB_FAILED };

// Room for the copy of any map: no map holds more than the pool's words.
// Only the pages the copy writes are ever touched.
constexpr size_t COLUMN_COPY_ROOM = (size_t)VOXEL_POOL_WORDS * 4;

// One copy of the map and its compressed stream. The tick thread fills
// columns, column_bytes and limit before the job is queued and reads stream
// only once state says JOB_DONE; the worker touches nothing else.
struct MapStreamJob {
    uint8_t* columns = nullptr;
    size_t column_bytes = 0;
    size_t limit = 0; // the longest stream this job may make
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
    // none while the player waits for the next copy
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
    int ok = result == Z_OK && room <= job->limit;
    job->stream_bytes = ok ? room : 0;
    job->state.store(ok ? JOB_DONE : JOB_FAILED, std::memory_order_release);
}

// The compression thread, started with the first job and stopped at
// shutdown or when the program ends. It keeps one copy buffer whose pages
// are in place for the next copy, since faulting in fresh pages for a copy
// of the map costs the tick more than the copy itself.
struct MapWorker {
    std::mutex lock;
    std::condition_variable wake;
    std::deque<JobRef> queue;
    std::thread thread;
    bool stopping = false;
    uint8_t* spare = nullptr;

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
            if (!spare)
                std::swap(spare, job->columns);
            free(job->columns);
            job->columns = nullptr;
        }
    }

    uint8_t* take_copy_buffer()
    {
        {
            std::lock_guard<std::mutex> guard(lock);
            if (spare) {
                uint8_t* buffer = spare;
                spare = nullptr;
                return buffer;
            }
        }
        return static_cast<uint8_t*>(malloc(COLUMN_COPY_ROOM));
    }

    // Queues job; 0 when the thread could not be started.
    int submit(const JobRef& job)
    {
        std::lock_guard<std::mutex> guard(lock);
        if (!thread.joinable()) {
            stopping = false;
            if (!try_start_thread(map_worker_starter, [this] { run(); }, &thread))
                return 0;
        }
        queue.push_back(job);
        wake.notify_one();
        return 1;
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
        free(spare);
        spare = nullptr;
    }

    ~MapWorker() { stop(); }
};

MapWorker worker;
MapTransfer transfers[MAX_PLAYERS];
JobRef current_job; // the stream of the map as it was at its revision
uint64_t transfers_started;

int is_current(const JobRef& job)
{
    return job && job->revision == map_revision && job->state.load() != JOB_FAILED;
}

// A copy of the map as it is now, queued for compression; a failed job when
// the copy or the worker could not be had.
JobRef make_job()
{
    JobRef job = std::make_shared<MapStreamJob>();
    job->revision = map_revision;
    job->limit = map_stream_limit;
    job->columns = worker.take_copy_buffer();
    if (job->columns)
        job->column_bytes = copy_map_stream(job->columns, COLUMN_COPY_ROOM);
    if (!job->column_bytes || !worker.submit(job)) {
        job->state.store(JOB_FAILED);
        return job;
    }
    current_job = job;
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

// The map edits held for a player before his copy was taken are in the
// copy already; applied again on top of it they could differ from the
// server's map (a block built on a piece that fell in the same tick would
// hang in the air), so they go.
void drop_held_edits(MapTransfer& t)
{
    size_t kept = 0;
    for (ENetPacket* packet : t.held) {
        if (packet->dataLength > 0 && packet->data[0] == MSG_BLOCK_ACTION) {
            packet->referenceCount--;
            release_unsent_packet(packet);
        } else {
            t.held[kept++] = packet;
        }
    }
    t.held.resize(kept);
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
    // While the map is as the current stream holds it, the stream serves
    // at once; otherwise the player waits for the copy at the tick's end.
    JobRef job = is_current(current_job) ? current_job : nullptr;
    if (player) {
        if (player->id >= 0 && player->id < MAX_PLAYERS)
            start_transfer(player->id, job);
        return;
    }
    for (int i = 0; i < MAX_PLAYERS; i++)
        if (players[i].connected && players[i].peer)
            start_transfer(i, job);
}

void take_map_copy()
{
    int waiting = 0;
    for (const MapTransfer& t : transfers)
        waiting |= t.active && !t.job;
    // Loose pieces that still wait for a search would reach the newcomer's
    // map and stay there, since his search never sees the edits that cut
    // them; the copy waits for a tick that leaves none.
    if (!waiting || !piece_candidates.empty() || floating_pieces.count > 0)
        return;
    JobRef job = is_current(current_job) ? current_job : make_job();
    for (MapTransfer& t : transfers) {
        if (!t.active || t.job)
            continue;
        t.job = job;
        drop_held_edits(t);
    }
}

void prepare_map_stream()
{
    if (!is_current(current_job))
        make_job();
}

void service_map_transfers()
{
    int waiting[MAX_PLAYERS];
    int count = 0;
    for (int i = 0; i < MAX_PLAYERS; i++)
        if (transfers[i].active && transfers[i].job)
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
