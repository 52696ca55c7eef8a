#include "sdk/analytics/AnalyticsLog.h"

#include <filesystem>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/WallClock.h"

namespace sdk {

AnalyticsLog::~AnalyticsLog() {
    if (file_) std::fclose(file_);
}

void AnalyticsLog::SetFile(std::string path) {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    path_ = std::move(path);
    warned_ = false;
    if (!path_.empty()) recent_.clear();
}

void AnalyticsLog::CheckText(std::string_view text) {
    (void)nlohmann::json(text).dump();
}

void AnalyticsLog::Write(std::string_view name, const nlohmann::ordered_json& parameters) {
    nlohmann::ordered_json line;
    line["name"] = name;
    line["parameters"] = parameters;
    line["gameTime"] = engine::Runtime::HasCurrent() ? engine::Runtime::Current().Clock().Time() : 0.0;
    line["wallTime"] = engine::WallClock::Current().NowUtcMilliseconds();
    std::string text = line.dump();  // throws on text that is not UTF-8
    ++written_;
    if (path_.empty()) {
        if (recent_.size() == kRecentLines) recent_.pop_front();
        recent_.push_back(std::move(text));
        return;
    }
    if (!file_) {
        std::error_code ignored;
        std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), ignored);
        file_ = std::fopen(path_.c_str(), "ae");
    }
    text += '\n';
    bool ok =
        file_ && std::fwrite(text.data(), 1, text.size(), file_) == text.size() && std::fflush(file_) == 0;
    if (!ok) {
        ++lost_;
        if (!warned_) engine::Log::Warning("analytics: cannot write " + path_ + "; events are lost");
        warned_ = true;
    }
}

}  // namespace sdk
