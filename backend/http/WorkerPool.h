#pragma once
// The threads the request handlers run on. A worker that runs out of work watches the queue for a
// moment before it sleeps: requests come in bursts, and waking a sleeping thread costs more (a
// system call here, a trip through the scheduler there) than the short watch.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace backend {

class WorkerPool {
public:
    explicit WorkerPool(int threads);
    ~WorkerPool();  // runs what is queued, then joins
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    void Post(std::function<void()> task);
    // Runs every queued task and joins the threads; Post must not be called after.
    void Join();

private:
    void Work();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    std::atomic<size_t> queued_{0};
    int sleeping_ = 0, watching_ = 0;  // under mutex_
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace backend
