/*
 * Runs queued jobs on a fixed set of threads that the constructor starts. Queue appends a job
 * under mutex_ and wakes one thread, and each thread's Run loop takes jobs from the front in
 * order. The destructor sets stopping_, wakes every thread and joins them, and a thread leaves Run
 * only once the queue is empty.
 */
#include "platform/worker_pool.h"

#include <algorithm>

namespace fw {

WorkerPool::WorkerPool(size_t threads) {
    // A request for 0 threads still gets one, so queued jobs have a runner.
    threads = std::max<size_t>(1, threads);
    threads_.reserve(threads);
    for (size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { Run(); });
}

WorkerPool::~WorkerPool() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    ready_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

WorkerPool& WorkerPool::Shared() {
    // hardware_concurrency may report 0, and the max keeps the shared pool at one thread or more.
    static WorkerPool pool(std::max(1u, std::thread::hardware_concurrency()));
    return pool;
}

void WorkerPool::Queue(std::function<void()> job) {
    {
        const std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    ready_.notify_one();
}

void WorkerPool::Run() {
    while (true) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty()) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job();  // a packaged task: its exception goes to its future
    }
}

}  // namespace fw
