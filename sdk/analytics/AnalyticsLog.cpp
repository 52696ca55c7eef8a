/*
 * Writes analytics events as JSON lines, either appended to a file or, while no path is set, held
 * in a ring of recent lines. BeginLine opens an event and its parameters, the caller fills them
 * in, and EndLine adds the times and stores the result. All events share the one line_ buffer, so
 * each must be ended before the next begins.
 */
#include "sdk/analytics/AnalyticsLog.h"

#include <filesystem>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/WallClock.h"

namespace sdk {

AnalyticsLog::AnalyticsLog() {
    line_.reserve(2 * kLineRoom);
}

AnalyticsLog::~AnalyticsLog() {
    if (file_) std::fclose(file_);
}

void AnalyticsLog::SetFile(std::string path) {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    path_ = std::move(path);
    warned_ = false;
    // Moving to a file empties the ring's view; an empty path leaves the kept lines readable.
    if (!path_.empty()) {
        kept_ = 0;
        next_ = 0;
        recentStale_ = true;
    }
}

void AnalyticsLog::CheckText(std::string_view text) {
    std::string ignored;
    JsonWriter::AppendString(ignored, text);
}

JsonWriter AnalyticsLog::BeginLine(std::string_view name) {
    line_.clear();
    JsonWriter line(line_);
    line.BeginObject();
    line.Field("name", name);
    line.Key("parameters");
    line.BeginObject();
    return line;
}

void AnalyticsLog::EndLine(JsonWriter& line) {
    // Closes the parameters object first, so both times land beside the name rather than among the
    // parameters.
    line.EndObject();
    line.Field("gameTime", engine::Runtime::HasCurrent() ? engine::Runtime::Current().Clock().Time() : 0.0);
    line.Field("wallTime", engine::WallClock::Current().NowUtcMilliseconds());
    line.EndObject();
    ++written_;
    if (path_.empty())
        Keep(line_);
    else
        Append(line_);
}

void AnalyticsLog::Keep(const std::string& line) {
    if (ring_.empty()) {
        ring_.resize(kRecentLines);
        for (std::string& slot : ring_) slot.reserve(kLineRoom);
    }
    if (kept_ < kRecentLines) {
        ring_[kept_++].assign(line);
    } else {
        ring_[next_].assign(line);
        // Once the ring is full, next_ is the oldest line and the next to be overwritten. With
        // room for 3, a fourth line replaces slot 0 and next_ becomes 1, so Recent reads slots 1,
        // 2, 0.
        next_ = (next_ + 1) % kRecentLines;
    }
    recentStale_ = true;
}

const std::deque<std::string>& AnalyticsLog::Recent() const {
    if (recentStale_) {
        recent_.clear();
        for (size_t i = 0; i < kept_; ++i) recent_.push_back(ring_[(next_ + i) % kRecentLines]);
        recentStale_ = false;
    }
    return recent_;
}

void AnalyticsLog::Append(std::string& line) {
    // Opened on the first line written, not in SetFile. A failed open leaves file_ null, so each
    // later line tries again.
    if (!file_) {
        std::error_code ignored;
        std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), ignored);
        file_ = std::fopen(path_.c_str(), "ae");
    }
    line += '\n';
    // Flushed per line, so a write error counts against the line that met it; the warning appears
    // once per SetFile.
    bool ok =
        file_ && std::fwrite(line.data(), 1, line.size(), file_) == line.size() && std::fflush(file_) == 0;
    if (!ok) {
        ++lost_;
        if (!warned_) engine::Log::Warning("analytics: cannot write " + path_ + "; events are lost");
        warned_ = true;
    }
}

}  // namespace sdk
