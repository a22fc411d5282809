#include "engine/render/render_workers.h"

#include <emmintrin.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

constexpr int32_t MAX_WORKERS = 64;
// How long a woken worker spins for the caller to hand out the job before it
// sleeps again: about what a frame's set-up takes.
constexpr auto JOB_SPIN = std::chrono::microseconds(500);

// Each worker sleeps on its own word until told the number of the run to
// join. A wake costs the waker a system call and the woken thread a while
// to start, so workers are woken before the caller prepares the job, and
// the caller wakes one worker and each woken worker two more: the caller
// goes on at once and the wakes spread.
struct alignas(64) WorkerSlot {
    std::atomic<uint32_t> run{0};
};

class WorkerPool {
public:
    ~WorkerPool() { stop(); }

    int32_t reserve(int32_t count)
    {
        grow(std::min(count, MAX_WORKERS) - 1);
        woken_ = std::min<int32_t>(count, (int32_t)threads_.size() + 1);
        if (woken_ > 1) {
            active_.store(woken_, std::memory_order_relaxed);
            remaining_.store(woken_ - 1, std::memory_order_relaxed);
            wake(1, ++run_number_);
        }
        return woken_;
    }

    void run(const std::function<void(int32_t)>& job)
    {
        const int32_t used = woken_;
        woken_ = 0;
        if (used <= 1) {
            job(0);
            return;
        }
        job_ = &job;
        job_run_.store(run_number_, std::memory_order_release);
        job_run_.notify_all();
        job(0);
        for (int32_t left; (left = remaining_.load(std::memory_order_acquire)) != 0;)
            remaining_.wait(left, std::memory_order_acquire);
    }

    void stop()
    {
        quit_.store(true, std::memory_order_release);
        run_number_++;
        job_run_.store(run_number_, std::memory_order_release);
        job_run_.notify_all();
        for (size_t i = 0; i < threads_.size(); i++)
            wake((int32_t)i + 1, run_number_);
        for (std::thread& t : threads_)
            t.join();
        threads_.clear();
        woken_ = 0;
        quit_.store(false, std::memory_order_relaxed);
    }

private:
    void grow(int32_t helpers)
    {
        try {
            while ((int32_t)threads_.size() < helpers) {
                int32_t index = (int32_t)threads_.size() + 1;
                uint32_t seen = slots_[index].run.load(std::memory_order_relaxed);
                threads_.emplace_back([this, index, seen] { serve(index, seen); });
            }
        } catch (const std::exception&) {
            // The frame is the same with fewer workers, only slower.
        }
    }

    void wake(int32_t index, uint32_t run)
    {
        slots_[index].run.store(run, std::memory_order_release);
        slots_[index].run.notify_one();
    }

    // Waits for the job of run; false when a later run (or the end) came
    // first, the caller having given that one up.
    bool await_job(uint32_t run)
    {
        auto is_due = [run](uint32_t published) { return (int32_t)(published - run) >= 0; };
        uint32_t published = job_run_.load(std::memory_order_acquire);
        const auto give_up = std::chrono::steady_clock::now() + JOB_SPIN;
        for (int32_t spins = 0; !is_due(published); spins++) {
            if (spins % 64 == 0 && std::chrono::steady_clock::now() > give_up)
                break;
            _mm_pause();
            published = job_run_.load(std::memory_order_acquire);
        }
        while (!is_due(published)) {
            job_run_.wait(published, std::memory_order_acquire);
            published = job_run_.load(std::memory_order_acquire);
        }
        return published == run;
    }

    void serve(int32_t index, uint32_t seen)
    {
        std::atomic<uint32_t>& slot = slots_[index].run;
        for (;;) {
            uint32_t run;
            while ((run = slot.load(std::memory_order_acquire)) == seen)
                slot.wait(seen, std::memory_order_acquire);
            seen = run;
            if (quit_.load(std::memory_order_acquire))
                return;
            const int32_t active = active_.load(std::memory_order_relaxed);
            for (int32_t next = 2 * index; next <= 2 * index + 1 && next < active; next++)
                wake(next, run);
            if (!await_job(run))
                continue;
            if (quit_.load(std::memory_order_acquire))
                return;
            (*job_)(index);
            if (remaining_.fetch_sub(1, std::memory_order_acq_rel) == 1)
                remaining_.notify_one();
        }
    }

    WorkerSlot slots_[MAX_WORKERS];
    std::vector<std::thread> threads_;
    const std::function<void(int32_t)>* job_ = nullptr;
    std::atomic<int32_t> active_{0};
    std::atomic<int32_t> remaining_{0};
    std::atomic<uint32_t> job_run_{0};
    uint32_t run_number_ = 0;
    int32_t woken_ = 0;  // workers of the run that reserve began
    std::atomic<bool> quit_{false};
};

WorkerPool pool;

}  // namespace

int32_t reserve_render_workers(int32_t count)
{
    return pool.reserve(count < 1 ? 1 : count);
}

void run_on_workers(const std::function<void(int32_t)>& job)
{
    pool.run(job);
}

void stop_render_workers()
{
    pool.stop();
}
