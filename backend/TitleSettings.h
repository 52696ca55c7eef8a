#pragma once
// A title's server-side settings and files kept in the data directory:
//   settings.json    optional, the settings below (absent keys keep their defaults);
//   title_data.json  the title data, an object of string values (other values are sent as JSON text);
//   events.jsonl     player events, one JSON object a line, appended;
//   events/, logins/ the maker's event and login records, a file a day (MakerApi).
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "backend/LoginCipher.h"
#include "backend/store/Store.h"

namespace backend {

struct TitleSettings {
    bool clientStatisticsUpdate = true;                    // "ClientStatisticsUpdate"
    bool clientVirtualCurrency = false;                    // "ClientVirtualCurrency"
    bool uniqueDisplayNames = true;                        // "UniqueDisplayNames"
    std::map<std::string, Aggregation> aggregations;       // "Statistics": {"name": {"Aggregation": "Max"}}
    std::map<std::string, int32_t> currencies{{"GC", 0}};  // "VirtualCurrencies": {"GC": initial balance}
    int statisticUpdatesPerWindow = 20;  // "StatisticUpdateLimit": {"Count": 20, "WindowSeconds": 60}
    int statisticWindowSeconds = 60;
    int maxStatisticsPerCall = 25;  // "MaxStatisticsPerCall"
    int64_t tokenLifetimeMs = 24LL * 3600 * 1000;
    LoginCipher loginCipher;  // "cipherKey", "cipherIv": 16 characters each, shared with the game
};

// Reads `dir/settings.json` over the defaults; a missing file gives the defaults. Throws
// std::runtime_error on a file that is not valid JSON or has values of the wrong kind.
TitleSettings LoadTitleSettings(const std::string& dir);

// The title data file, read again whenever its modification time changes.
class TitleDataFile {
public:
    explicit TitleDataFile(std::string path) : path_(std::move(path)) {}
    std::map<std::string, std::string> Read();

private:
    std::string path_;
    std::mutex mutex_;
    int64_t stamp_ = -1;
    std::map<std::string, std::string> data_;
};

// Appends one line per event; each line is written with a single write so that several server
// processes can share the file.
class EventLog {
public:
    explicit EventLog(std::string path) : path_(std::move(path)) {}
    void Append(const std::string& line);

private:
    std::string path_;
    std::mutex mutex_;
};

}  // namespace backend
