// The worker pool the HTTP layer runs its handlers on.
#include "backend/http/WorkerPool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace backend::test {
namespace {

// Tasks that each wait until all of them run at once: they finish only if the pool wakes a worker
// for every task of the burst, not just for the first. A pool that leaves tasks queued behind
// busy workers runs into the time limit instead.
TEST(WorkerPool, ABurstWakesAWorkerForEachTask) {
    const int kWorkers = 8;
    WorkerPool pool(kWorkers);
    std::mutex mutex;
    std::condition_variable changed;
    int running = 0, finished = 0, together = 0;
    bool allRan = true;
    for (int round = 0; round < 20 && allRan; ++round) {
        // One task first, so the worker that ran it is watching the queue when the burst comes.
        {
            std::unique_lock<std::mutex> lock(mutex);
            finished = 0;
            pool.Post([&] {
                std::lock_guard<std::mutex> inner(mutex);
                ++finished;
                changed.notify_all();
            });
            changed.wait(lock, [&] { return finished == 1; });
            finished = 0;
            running = 0;
            together = 0;
        }
        for (int i = 0; i < kWorkers; ++i) {
            pool.Post([&] {
                std::unique_lock<std::mutex> lock(mutex);
                ++running;
                changed.notify_all();
                // Generous: a pool that wakes every worker gets them all running in microseconds.
                if (changed.wait_for(lock, std::chrono::seconds(5), [&] { return running == kWorkers; }))
                    ++together;
                ++finished;
                changed.notify_all();
            });
        }
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return finished == kWorkers; });
        allRan = together == kWorkers;
        EXPECT_EQ(together, kWorkers) << "round " << round;
    }
}

TEST(WorkerPool, JoinRunsWhatIsQueued) {
    std::mutex mutex;
    int ran = 0;
    {
        WorkerPool pool(2);
        for (int i = 0; i < 100; ++i) {
            pool.Post([&] {
                std::lock_guard<std::mutex> lock(mutex);
                ++ran;
            });
        }
        pool.Join();
    }
    EXPECT_EQ(ran, 100);
}

}  // namespace
}  // namespace backend::test
