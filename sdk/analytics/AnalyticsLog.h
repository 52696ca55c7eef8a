#pragma once
// Where an analytics stand-in puts the events it is given: one JSON line per event,
//   {"name": …, "parameters": {…}, "gameTime": seconds, "wallTime": UTC milliseconds}
// appended to a file (the session names one in the data directory). Without a file, as in tests
// and memory-only runs, the most recent lines stay in memory instead, never more than kRecentLines.
//
// An event costs no allocation: the line is written into a buffer kept for the next one, and the
// lines kept in memory go into slots made with room at the first one (a line longer than its
// slot's room grows that slot once).

#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/analytics/JsonWriter.h"

namespace sdk {

class AnalyticsLog {
public:
    static constexpr size_t kRecentLines = 1000;
    // Room made for each line kept in memory; the game's lines are well under it.
    static constexpr size_t kLineRoom = 256;

    AnalyticsLog();
    ~AnalyticsLog();
    AnalyticsLog(const AnalyticsLog&) = delete;
    AnalyticsLog& operator=(const AnalyticsLog&) = delete;

    // Lines go to this file from now on (its folder is made on the first line); empty: to memory.
    void SetFile(std::string path);
    const std::string& File() const { return path_; }

    // Writes one line stamped with the current runtime's game time and wall clock;
    // writeParameters(JsonWriter&) writes the members of "parameters":
    //   log.Write("progression", [&](JsonWriter& p) { p.Field("status", "start"); });
    // Throws nlohmann::json::exception on text that is not UTF-8, before anything is written.
    template <class WriteParameters>
    void Write(std::string_view name, WriteParameters&& writeParameters) {
        JsonWriter line = BeginLine(name);
        writeParameters(line);
        EndLine(line);
    }

    // Lines kept in memory (no file set), oldest first. Made from the kept lines when asked for:
    // for tests and tools, not for a frame.
    const std::deque<std::string>& Recent() const;
    std::int64_t LinesWritten() const { return written_; }
    // Lines that could not reach the file (a full disk, a folder that cannot be made).
    std::int64_t LinesLost() const { return lost_; }

    // Throws nlohmann::json::exception when text is not UTF-8, as writing it would.
    static void CheckText(std::string_view text);

private:
    JsonWriter BeginLine(std::string_view name);
    void EndLine(JsonWriter& line);
    void Keep(const std::string& line);
    void Append(std::string& line);

    std::string path_;
    std::FILE* file_ = nullptr;
    bool warned_ = false;
    std::string line_;  // the line being written, kept for its room
    // Lines kept in memory: a ring of kRecentLines slots once the first is kept; the oldest of the
    // kept_ lines is at next_ when the ring is full, at 0 before.
    std::vector<std::string> ring_;
    size_t next_ = 0;
    size_t kept_ = 0;
    mutable std::deque<std::string> recent_;
    mutable bool recentStale_ = false;
    std::int64_t written_ = 0;
    std::int64_t lost_ = 0;
};

}  // namespace sdk
