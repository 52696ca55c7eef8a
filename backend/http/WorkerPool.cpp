#include "backend/http/WorkerPool.h"

#include <chrono>

namespace backend {

namespace {

// How long an idle worker watches the queue before it sleeps, and how many watch at once: one or
// two are enough to take a burst, more would only burn processor time.
constexpr std::chrono::microseconds kWatchTime{50};
constexpr int kMostWatching = 2;

}  // namespace

WorkerPool::WorkerPool(int threads) {
    for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
}

WorkerPool::~WorkerPool() {
    Join();
}

void WorkerPool::Post(std::function<void()> task) {
    bool wake;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(std::move(task));
        queued_.fetch_add(1, std::memory_order_release);
        // Each watching worker takes one task without being woken; a sleeper is woken for what
        // they cannot take, so a burst wakes as many workers as it needs.
        wake = sleeping_ > 0 && queue_.size() > static_cast<size_t>(watching_);
    }
    if (wake) wake_.notify_one();
}

void WorkerPool::Join() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) {
        if (thread.joinable()) thread.join();
    }
    threads_.clear();
}

void WorkerPool::Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    bool watched = false;  // watched since the last task: sleep now
    for (;;) {
        if (!queue_.empty()) {
            watched = false;
            std::function<void()> task = std::move(queue_.front());
            queue_.pop_front();
            queued_.fetch_sub(1, std::memory_order_relaxed);
            lock.unlock();
            task();
            task = nullptr;
            lock.lock();
            continue;
        }
        if (stopping_) return;
        if (!watched && watching_ < kMostWatching) {
            watched = true;
            ++watching_;
            lock.unlock();
            auto until = std::chrono::steady_clock::now() + kWatchTime;
            while (queued_.load(std::memory_order_acquire) == 0 && std::chrono::steady_clock::now() < until) {
            }
            lock.lock();
            --watching_;
            continue;
        }
        ++sleeping_;
        wake_.wait(lock, [&] { return !queue_.empty() || stopping_; });
        --sleeping_;
        watched = false;
    }
}

}  // namespace backend
