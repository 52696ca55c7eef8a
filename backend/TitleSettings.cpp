#include "backend/TitleSettings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

namespace backend {

namespace {

bool ReadFile(const std::string& path, std::string* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream buffer;
    buffer << in.rdbuf();
    *out = buffer.str();
    return true;
}

Aggregation ParseAggregation(const std::string& name) {
    if (name == "Last") return Aggregation::Last;
    if (name == "Max") return Aggregation::Max;
    if (name == "Min") return Aggregation::Min;
    if (name == "Sum") return Aggregation::Sum;
    throw std::runtime_error("unknown aggregation \"" + name + "\"");
}

}  // namespace

TitleSettings LoadTitleSettings(const std::string& dir) {
    TitleSettings settings;
    std::string text;
    std::string path = dir + "/settings.json";
    if (!ReadFile(path, &text)) return settings;
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object()) throw std::runtime_error(path + ": not a JSON object");
    try {
        if (j.contains("ClientStatisticsUpdate"))
            settings.clientStatisticsUpdate = j["ClientStatisticsUpdate"].get<bool>();
        if (j.contains("ClientVirtualCurrency"))
            settings.clientVirtualCurrency = j["ClientVirtualCurrency"].get<bool>();
        if (j.contains("UniqueDisplayNames"))
            settings.uniqueDisplayNames = j["UniqueDisplayNames"].get<bool>();
        if (j.contains("MaxStatisticsPerCall"))
            settings.maxStatisticsPerCall = j["MaxStatisticsPerCall"].get<int>();
        if (j.contains("Statistics")) {
            for (auto& [name, definition] : j["Statistics"].items()) {
                settings.aggregations[name] = ParseAggregation(definition.value("Aggregation", "Last"));
            }
        }
        if (j.contains("VirtualCurrencies")) {
            settings.currencies.clear();
            for (auto& [code, initial] : j["VirtualCurrencies"].items())
                settings.currencies[code] = initial.get<int32_t>();
        }
        if (j.contains("StatisticUpdateLimit")) {
            const nlohmann::json& limit = j["StatisticUpdateLimit"];
            settings.statisticUpdatesPerWindow = limit.value("Count", settings.statisticUpdatesPerWindow);
            settings.statisticWindowSeconds = limit.value("WindowSeconds", settings.statisticWindowSeconds);
        }
        if (j.contains("cipherKey")) settings.loginCipher.key = j["cipherKey"].get<std::string>();
        if (j.contains("cipherIv")) settings.loginCipher.iv = j["cipherIv"].get<std::string>();
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error(path + ": " + e.what());
    }
    // The message names the keys only: the values are secrets.
    if (settings.loginCipher.key.size() != 16 || settings.loginCipher.iv.size() != 16) {
        throw std::runtime_error(path + ": cipherKey and cipherIv must be 16 characters each");
    }
    if (settings.statisticWindowSeconds <= 0 || settings.statisticUpdatesPerWindow <= 0) {
        throw std::runtime_error(path + ": StatisticUpdateLimit must be positive");
    }
    return settings;
}

std::map<std::string, std::string> TitleDataFile::Read() {
    std::lock_guard<std::mutex> lock(mutex_);
    struct stat info {};
    int64_t stamp = 0;
    if (stat(path_.c_str(), &info) == 0) {
        stamp = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec + info.st_size;
    }
    if (stamp == stamp_) return data_;
    stamp_ = stamp;
    data_.clear();
    std::string text;
    if (stamp != 0 && ReadFile(path_, &text)) {
        nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
        if (j.is_object()) {
            for (auto& [key, value] : j.items())
                data_[key] = value.is_string() ? value.get<std::string>() : value.dump();
        }
    }
    return data_;
}

void EventLog::Append(const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex_);
    int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) throw std::runtime_error("cannot open the event log");
    std::string text = line + "\n";
    ssize_t written = write(fd, text.data(), text.size());
    close(fd);
    if (written != static_cast<ssize_t>(text.size())) throw std::runtime_error("cannot write the event log");
}

}  // namespace backend
