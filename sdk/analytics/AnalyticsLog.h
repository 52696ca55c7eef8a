#pragma once
// Where an analytics stand-in puts the events it is given: one JSON line per event,
//   {"name": …, "parameters": {…}, "gameTime": seconds, "wallTime": UTC milliseconds}
// appended to a file (the session names one in the data directory). Without a file, as in tests
// and memory-only runs, the most recent lines stay in memory instead, never more than kRecentLines.

#include <cstdint>
#include <cstdio>
#include <deque>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace sdk {

class AnalyticsLog {
public:
    static constexpr size_t kRecentLines = 1000;

    AnalyticsLog() = default;
    ~AnalyticsLog();
    AnalyticsLog(const AnalyticsLog&) = delete;
    AnalyticsLog& operator=(const AnalyticsLog&) = delete;

    // Lines go to this file from now on (its folder is made on the first line); empty: to memory.
    void SetFile(std::string path);
    const std::string& File() const { return path_; }

    // Writes one line stamped with the current runtime's game time and wall clock. Throws
    // nlohmann::json::exception on text that is not UTF-8, before anything is written.
    void Write(std::string_view name, const nlohmann::ordered_json& parameters);

    // Lines kept in memory (no file set), oldest first.
    const std::deque<std::string>& Recent() const { return recent_; }
    std::int64_t LinesWritten() const { return written_; }
    // Lines that could not reach the file (a full disk, a folder that cannot be made).
    std::int64_t LinesLost() const { return lost_; }

    // Throws nlohmann::json::exception when text is not UTF-8, as writing it would.
    static void CheckText(std::string_view text);

private:
    std::string path_;
    std::FILE* file_ = nullptr;
    bool warned_ = false;
    std::deque<std::string> recent_;
    std::int64_t written_ = 0;
    std::int64_t lost_ = 0;
};

}  // namespace sdk
