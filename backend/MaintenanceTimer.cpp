/*
 * Runs the given pass on a background thread that wakes at short ticks and checks whether the
 * interval is over or a quiet spell has come. Request threads only touch two atomics through
 * NoteRequest; the mutex and condition variable serve to stop the thread promptly.
 */
#include "backend/MaintenanceTimer.h"

#include <algorithm>
#include <cstdio>
#include <exception>

namespace backend {

namespace {

int64_t SteadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

MaintenanceTimer::MaintenanceTimer(int intervalSeconds, int quietSeconds, std::function<void()> pass)
    : interval_(intervalSeconds), quiet_(quietSeconds), pass_(std::move(pass)) {
    if (intervalSeconds > 0) thread_ = std::thread([this] { Loop(); });
}

// The flag is set under the mutex so the loop cannot miss it between its test and its wait. The
// join waits for a pass already running to finish.
MaintenanceTimer::~MaintenanceTimer() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void MaintenanceTimer::NoteRequest() {
    lastRequestNs_.store(SteadyNs(), std::memory_order_relaxed);
    // Reads first, so that a busy server does not write the shared flag on every request.
    if (!activeSincePass_.load(std::memory_order_relaxed)) activeSincePass_.store(true);
}

void MaintenanceTimer::Loop() {
    using std::chrono::nanoseconds;
    // Wakes often enough to notice a quiet spell soon after it starts.
    auto tick = std::clamp<std::chrono::milliseconds>(quiet_ / 2, std::chrono::milliseconds(200),
                                                      std::chrono::milliseconds(1000));
    int64_t lastPass = SteadyNs();
    std::unique_lock<std::mutex> lock(mutex_);
    while (!wake_.wait_for(lock, tick, [&] { return stopping_; })) {
        int64_t now = SteadyNs();
        bool due = nanoseconds(now - lastPass) >= interval_;
        bool quiet = quiet_.count() > 0 && activeSincePass_.load() &&
                     nanoseconds(now - lastRequestNs_.load(std::memory_order_relaxed)) >= quiet_;
        if (!due && !quiet) continue;
        // Cleared before the pass, so a request that arrives while it runs counts towards the next
        // quiet spell.
        activeSincePass_.store(false);
        // Unlocked during the pass so the destructor can set its flag without waiting for the
        // lock.
        lock.unlock();
        try {
            pass_();
        } catch (const std::exception& e) {
            fprintf(stderr, "quorbital-backend: housekeeping failed: %s\n", e.what());
        }
        // The interval counts from the end of a pass, and a quiet-time pass restarts it too.
        lastPass = SteadyNs();
        lock.lock();
    }
}

}  // namespace backend
