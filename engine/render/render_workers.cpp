#include "engine/render/render_workers.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

class WorkerPool {
public:
    ~WorkerPool() { stop(); }

    int32_t reserve(int32_t count)
    {
        grow(count - 1);
        return std::min<int32_t>(count, (int32_t)threads_.size() + 1);
    }

    void run(int32_t count, const std::function<void(int32_t)>& job)
    {
        int32_t used = std::min<int32_t>(count, (int32_t)threads_.size() + 1);
        if (used <= 1) {
            job(0);
            return;
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            job_ = &job;
            active_ = used;
            remaining_ = used - 1;
            generation_++;
        }
        wake_.notify_all();
        job(0);
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [&] { return remaining_ == 0; });
        job_ = nullptr;
    }

    void stop()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            quit_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : threads_)
            t.join();
        threads_.clear();
        quit_ = false;
    }

private:
    void grow(int32_t helpers)
    {
        try {
            while ((int32_t)threads_.size() < helpers) {
                int32_t index = (int32_t)threads_.size() + 1;
                threads_.emplace_back([this, index] { serve(index); });
            }
        } catch (const std::exception&) {
            // The frame is the same with fewer workers, only slower.
        }
    }

    void serve(int32_t index)
    {
        uint64_t seen = 0;
        for (;;) {
            const std::function<void(int32_t)>* job;
            int32_t active;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [&] { return quit_ || generation_ != seen; });
                if (quit_)
                    return;
                seen = generation_;
                job = job_;
                active = active_;
            }
            if (index >= active)
                continue;
            (*job)(index);
            std::lock_guard<std::mutex> lock(mutex_);
            if (--remaining_ == 0)
                done_.notify_one();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::vector<std::thread> threads_;
    const std::function<void(int32_t)>* job_ = nullptr;
    int32_t active_ = 0, remaining_ = 0;
    uint64_t generation_ = 0;
    bool quit_ = false;
};

WorkerPool pool;

}  // namespace

int32_t reserve_render_workers(int32_t count)
{
    return pool.reserve(count < 1 ? 1 : count);
}

void run_on_workers(int32_t count, const std::function<void(int32_t)>& job)
{
    pool.run(count, job);
}

void stop_render_workers()
{
    pool.stop();
}
