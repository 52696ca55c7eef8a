#pragma once
// Runs a housekeeping pass on a thread of its own: every `intervalSeconds`, and once more as soon
// as a quiet spell of `quietSeconds` without requests follows some activity, so that the work
// lands when it disturbs no one. An interval of 0 starts no thread.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace backend {

class MaintenanceTimer {
public:
    MaintenanceTimer(int intervalSeconds, int quietSeconds, std::function<void()> pass);
    ~MaintenanceTimer();
    MaintenanceTimer(const MaintenanceTimer&) = delete;
    MaintenanceTimer& operator=(const MaintenanceTimer&) = delete;

    // Called for every request: cheap, no lock.
    void NoteRequest();

private:
    void Loop();

    std::chrono::seconds interval_, quiet_;
    std::function<void()> pass_;
    std::atomic<int64_t> lastRequestNs_{0};
    std::atomic<bool> activeSincePass_{false};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace backend
