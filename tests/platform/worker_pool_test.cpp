/*
 * Tests WorkerPool's futures, the order in which tasks start, and shutdown. Each task's return
 * value or exception comes back through the future that Submit returns. One test relies on tasks
 * starting in the order submitted, and another on the pool running queued work before it is
 * destroyed.
 */
#include "platform/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

namespace fw {
namespace {

TEST(WorkerPool, EachResultAndFailureComesThroughItsOwnFuture) {
    WorkerPool pool(3);
    std::vector<std::future<int>> results;
    for (int i = 0; i < 50; ++i)
        results.push_back(pool.Submit([i] {
            // Each index with i % 7 == 3 (3, 10, 17, and so on) throws, and that exception must
            // surface only from its own future, while every other future still gives i * i.
            if (i % 7 == 3) throw std::runtime_error("task " + std::to_string(i));
            return i * i;
        }));
    for (int i = 0; i < 50; ++i) {
        if (i % 7 == 3) {
            EXPECT_THROW(results[static_cast<size_t>(i)].get(), std::runtime_error);
        } else {
            EXPECT_EQ(results[static_cast<size_t>(i)].get(), i * i);
        }
    }
}

TEST(WorkerPool, TasksStartInTheOrderGivenSoALaterOneMayWaitForAnEarlier) {
    // With one thread fewer than the tasks that wait, only the order given avoids a deadlock.
    WorkerPool pool(2);
    std::promise<void> firstRan;
    std::shared_future<void> first = firstRan.get_future().share();
    std::vector<std::future<void>> waiting;
    // The head task sets the promise that all four later tasks wait on. With two threads, two
    // waiters started before head would hold both threads forever; the ten-second bound turns such
    // a hang into a test failure.
    auto head = pool.Submit([&firstRan] { firstRan.set_value(); });
    for (int i = 0; i < 4; ++i) waiting.push_back(pool.Submit([first] { first.wait(); }));
    head.get();
    for (auto& w : waiting)
        EXPECT_EQ(w.wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

TEST(WorkerPool, TasksStillQueuedRunBeforeThePoolIsGone) {
    std::atomic<int> ran = 0;
    {
        // With one thread and 20 tasks that each sleep, most are still queued when the block ends,
        // so a count of 20 shows that destruction runs them all rather than dropping them.
        WorkerPool pool(1);
        for (int i = 0; i < 20; ++i)
            (void)pool.Submit([&ran] {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                ++ran;
            });
    }
    EXPECT_EQ(ran.load(), 20);
}

}  // namespace
}  // namespace fw
