/*
 * Turns the data directory's files into what the server works with: checked settings, a cached
 * title data map and an open event log. LoadTitleSettings lays the keys it finds over the defaults
 * and then checks ranges, so a caller gets either a complete set or an exception.
 * TitleDataFile::Read is more forgiving: a missing or malformed file gives an empty map, kept
 * until the file's stamp changes. EventLog::Append picks the day's file, lets Open find the part
 * to continue, and writes. Both classes hold their own mutex for the whole call, which guards the
 * cached copy and the open descriptor.
 */
#include "backend/TitleSettings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace backend {

namespace {

// False means the file could not be opened, and `out` is then left as it was. An empty file still
// counts as read and gives an empty text.
bool ReadFile(const std::string& path, std::string* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream buffer;
    buffer << in.rdbuf();
    *out = buffer.str();
    return true;
}

// Names match exactly, case included: "Max" is accepted, "max" throws.
Aggregation ParseAggregation(const std::string& name) {
    if (name == "Last") return Aggregation::Last;
    if (name == "Max") return Aggregation::Max;
    if (name == "Min") return Aggregation::Min;
    if (name == "Sum") return Aggregation::Sum;
    throw std::runtime_error("unknown aggregation \"" + name + "\"");
}

}  // namespace

int DefaultPasswordHashesInAll() {
    // hardware_concurrency() may return 0 when the count is unknown, and one core halves to 0;
    // max() lifts both to 1. Eight cores give 4.
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()) / 2);
}

TitleSettings LoadTitleSettings(const std::string& dir) {
    TitleSettings settings;
    std::string text;
    std::string path = dir + "/settings.json";
    // With no file the defaults are returned here, before the checks below.
    if (!ReadFile(path, &text)) return settings;
    // With exceptions turned off, a syntax error gives a discarded value, which is not an object
    // either, so the next line catches both cases.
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
                // A statistic listed without "Aggregation" counts as "Last".
                settings.aggregations[name] = ParseAggregation(definition.value("Aggregation", "Last"));
            }
        }
        if (j.contains("VirtualCurrencies")) {
            // The listed currencies replace the default one instead of joining it: {"AB": 5}
            // leaves AB alone, without GC.
            settings.currencies.clear();
            for (auto& [code, initial] : j["VirtualCurrencies"].items())
                settings.currencies[code] = initial.get<int32_t>();
        }
        if (j.contains("StatisticUpdateLimit")) {
            // Each key inside a group is optional too: {"Count": 5} alone means 5 updates per 60
            // seconds. The groups below work the same way.
            const nlohmann::json& limit = j["StatisticUpdateLimit"];
            settings.statisticUpdatesPerWindow = limit.value("Count", settings.statisticUpdatesPerWindow);
            settings.statisticWindowSeconds = limit.value("WindowSeconds", settings.statisticWindowSeconds);
        }
        if (j.contains("cipherKey")) settings.loginCipher.key = j["cipherKey"].get<std::string>();
        if (j.contains("cipherIv")) settings.loginCipher.iv = j["cipherIv"].get<std::string>();
        if (j.contains("PasswordIterations"))
            settings.passwordIterations = j["PasswordIterations"].get<int>();
        if (j.contains("FailedLoginLimit")) {
            const nlohmann::json& limit = j["FailedLoginLimit"];
            settings.failedLoginsPerAddress = limit.value("PerAddress", settings.failedLoginsPerAddress);
            settings.failedLoginsPerAccount = limit.value("PerAccount", settings.failedLoginsPerAccount);
            settings.failedLoginWindowSeconds =
                limit.value("WindowSeconds", settings.failedLoginWindowSeconds);
        }
        if (j.contains("PasswordHashLimit")) {
            const nlohmann::json& limit = j["PasswordHashLimit"];
            settings.passwordHashesPerAddress = limit.value("PerAddress", settings.passwordHashesPerAddress);
            settings.passwordHashesInAll = limit.value("InAll", settings.passwordHashesInAll);
        }
        if (j.contains("AccountCreationLimit")) {
            const nlohmann::json& limit = j["AccountCreationLimit"];
            settings.accountsPerAddress = limit.value("PerAddress", settings.accountsPerAddress);
            settings.accountWindowSeconds = limit.value("WindowSeconds", settings.accountWindowSeconds);
        }
        if (j.contains("EventBytesLimit")) {
            const nlohmann::json& limit = j["EventBytesLimit"];
            settings.eventBytesPerPlayer = limit.value("PerPlayer", settings.eventBytesPerPlayer);
            settings.eventBytesWindowSeconds = limit.value("WindowSeconds", settings.eventBytesWindowSeconds);
        }
        if (j.contains("SessionsPerPlayer")) settings.sessionsPerPlayer = j["SessionsPerPlayer"].get<int>();
        if (j.contains("SessionCacheSeconds"))
            settings.sessionCacheSeconds = j["SessionCacheSeconds"].get<int>();
        if (j.contains("EventFileBytes")) settings.eventFileBytes = j["EventFileBytes"].get<int64_t>();
        if (j.contains("Maintenance")) {
            const nlohmann::json& maintenance = j["Maintenance"];
            settings.maintenanceSeconds = maintenance.value("IntervalSeconds", settings.maintenanceSeconds);
            settings.quietSeconds = maintenance.value("QuietSeconds", settings.quietSeconds);
        }
    } catch (const nlohmann::json::exception& e) {
        // Wrong value types surface as JSON exceptions; they are turned into the promised
        // runtime_error, with the file's path in front.
        throw std::runtime_error(path + ": " + e.what());
    }
    // The message names the keys only: the values are secrets.
    if (settings.loginCipher.key.size() != 16 || settings.loginCipher.iv.size() != 16) {
        throw std::runtime_error(path + ": cipherKey and cipherIv must be 16 characters each");
    }
    // Zero is refused here, unlike the limits below, where it means off.
    if (settings.statisticWindowSeconds <= 0 || settings.statisticUpdatesPerWindow <= 0) {
        throw std::runtime_error(path + ": StatisticUpdateLimit must be positive");
    }
    // Compared in seconds because multiplying could overflow an int: 3,000,000 s would be
    // 3,000,000,000 ms.
    auto window = [](int seconds) { return seconds > 0 && seconds <= kLongestWindowMs / 1000; };
    if (!window(settings.failedLoginWindowSeconds) || !window(settings.accountWindowSeconds) ||
        !window(settings.eventBytesWindowSeconds) || !window(settings.statisticWindowSeconds)) {
        throw std::runtime_error(path + ": every WindowSeconds must be from 1 to 86400");
    }
    if (settings.failedLoginsPerAddress < 0 || settings.failedLoginsPerAccount < 0 ||
        settings.accountsPerAddress < 0 || settings.eventBytesPerPlayer < 0 ||
        settings.passwordHashesPerAddress < 0 || settings.passwordHashesInAll < 0) {
        throw std::runtime_error(path + ": a limit may not be negative (0 turns it off)");
    }
    // Zero does not mean unlimited here: at least one session must be allowed.
    if (settings.sessionsPerPlayer < 1) throw std::runtime_error(path + ": SessionsPerPlayer is below 1");
    if (settings.passwordIterations < 1000)
        throw std::runtime_error(path + ": PasswordIterations is below 1000");
    if (settings.eventFileBytes < 4096) throw std::runtime_error(path + ": EventFileBytes is below 4096");
    if (settings.maintenanceSeconds < 0 || settings.quietSeconds < 0 || settings.sessionCacheSeconds < 0) {
        throw std::runtime_error(path + ": Maintenance and SessionCacheSeconds may not be negative");
    }
    return settings;
}

namespace {

// Modification time and size in one number; 0 when the file is missing.
int64_t StampOf(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return 0;
    // The cast keeps the product in 64 bits even where time_t is narrower. A file of 100 bytes
    // modified at 5 s and 20 ns gives 5,000,000,120.
    return static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec + info.st_size;
}

}  // namespace

std::shared_ptr<const TitleDataFile::Data> TitleDataFile::Read() {
    // The look at the file is made under the lock too: callers that stat the same path all at once
    // contend for it in the kernel and get through slower than taking turns.
    std::lock_guard<std::mutex> lock(mutex_);
    // Taken before the file is read: if the file changes in between, the older stamp is the one
    // stored, so the next call sees a difference and reads again.
    int64_t stamp = StampOf(path_);
    if (stamp == stamp_) return data_;
    // Filled as a new map, never by editing the shared one, since callers may still be reading
    // that without the lock.
    auto data = std::make_shared<Data>();
    std::string text;
    if (stamp != 0 && ReadFile(path_, &text)) {
        nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
        if (j.is_object()) {
            for (auto& [key, value] : j.items())
                (*data)[key] = value.is_string() ? value.get<std::string>() : value.dump();
        }
    }
    // Stored even when nothing could be parsed, so a missing or malformed file is not read again
    // on every call.
    stamp_ = stamp;
    data_ = std::move(data);
    return data_;
}

EventLog::~EventLog() {
    if (fd_ >= 0) close(fd_);
}

// Part 0 has no number: "events-2026-12-24.jsonl", then part 2 is "events-2026-12-24.2.jsonl".
std::string EventLog::PathOf(const std::string& day, int part) const {
    std::string path = dir_ + "/events-" + day;
    if (part > 0) path += "." + std::to_string(part);
    return path + ".jsonl";
}

// The caller must hold mutex_. day_ and part_ change only once the file is open; after a failure
// fd_ is negative, so the next Append starts again from part 0 and walks forward.
void EventLog::Open(const std::string& day, int part) {
    if (fd_ >= 0) close(fd_);
    // Forget the closed number before anything below can throw, or a later close or write could
    // hit an unrelated file that has since been given it.
    fd_ = -1;
    // Start at the last part of the day that exists: another process may have moved on already.
    struct stat info {};
    while (stat(PathOf(day, part + 1).c_str(), &info) == 0) ++part;
    // O_APPEND puts each write at the file's current end, even when other processes have added
    // lines since.
    fd_ = open(PathOf(day, part).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd_ < 0) throw std::runtime_error("cannot open the event log");
    day_ = day;
    part_ = part;
}

void EventLog::Append(const std::string& line, int64_t nowMs) {
    std::lock_guard<std::mutex> lock(mutex_);
    time_t seconds = static_cast<time_t>(nowMs / 1000);
    struct tm utc {};
    gmtime_r(&seconds, &utc);
    char day[16];
    strftime(day, sizeof day, "%Y-%m-%d", &utc);
    if (fd_ < 0 || day_ != day) Open(day, 0);
    struct stat info {};
    // fstat also counts what other processes wrote. The check comes before the write, so a line is
    // never split: with a limit of 100, a 20-byte line at size 90 makes 110, and the next line
    // goes to a new part.
    if (fstat(fd_, &info) == 0 && info.st_size >= maxBytes_) Open(day_, part_ + 1);
    std::string text = line + "\n";
    ssize_t written = write(fd_, text.data(), text.size());
    // A short write is an error too: writing the rest separately could let another process's line
    // land in the middle.
    if (written != static_cast<ssize_t>(text.size())) throw std::runtime_error("cannot write the event log");
}

// Empty until a file has been opened, and after a failed open.
std::string EventLog::CurrentPath() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return fd_ < 0 ? std::string() : PathOf(day_, part_);
}

}  // namespace backend
