#pragma once
// A fixed set of threads that run tasks in the order they are given. Threads are kept, so what a
// task keeps per thread (a working picture's buffer) serves the next task, and no thread is
// started per task. A task must not wait for a task given after it.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

namespace fw {

class WorkerPool {
public:
    explicit WorkerPool(size_t threads);
    // Runs the tasks still queued, then joins the threads.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // The process's pool, one thread a core, started when first asked for.
    static WorkerPool& Shared();

    size_t Threads() const { return threads_.size(); }

    // Queues the task; its result or exception comes through the future.
    template <class F>
    auto Submit(F&& task) -> std::future<std::invoke_result_t<std::decay_t<F>>> {
        using Result = std::invoke_result_t<std::decay_t<F>>;
        auto packaged = std::make_shared<std::packaged_task<Result()>>(std::forward<F>(task));
        std::future<Result> result = packaged->get_future();
        Queue([packaged] { (*packaged)(); });
        return result;
    }

private:
    void Queue(std::function<void()> job);
    void Run();

    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace fw
