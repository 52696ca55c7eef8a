#pragma once
// A title's server-side settings and files kept in the data directory:
//   settings.json    optional, the settings below (absent keys keep their defaults);
//   title_data.json  the title data, an object of string values (other values are sent as JSON text);
//   events-DAY[.N].jsonl  player events, one JSON object a line, appended: a file a UTC day
//                    ("events-2026-12-24.jsonl"), continued in ".1", ".2", … past EventFileBytes;
//   events/, logins/ the maker's event and login records, a file a day (MakerApi).
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "backend/LoginCipher.h"
#include "backend/store/Store.h"

namespace backend {

// Half the machine's cores, at least 1: the rest keep serving cheap calls during a login storm.
int DefaultPasswordHashesInAll();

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

    // Limits on what one client can spend. A count of 0 turns its limit off; windows are fixed
    // and at most a day long. Each refusal is APIClientRequestRateLimitExceeded with a Retry-After.
    int passwordIterations = 600000;  // "PasswordIterations": the cost of each new password hash
    int failedLoginsPerAddress = 20;  // "FailedLoginLimit": {"PerAddress": 20, "PerAccount": 10,
    int failedLoginsPerAccount = 10;  //                      "WindowSeconds": 900}
    int failedLoginWindowSeconds = 900;
    // "PasswordHashLimit": {"PerAddress": 2, "InAll": half the cores}: password hashes running at
    // once; a login or registration over either is refused before it hashes.
    int passwordHashesPerAddress = 2;
    int passwordHashesInAll = DefaultPasswordHashesInAll();
    int accountsPerAddress = 30;  // "AccountCreationLimit": {"PerAddress": 30, "WindowSeconds": 3600}
    int accountWindowSeconds = 3600;
    int sessionsPerPlayer =
        10;  // "SessionsPerPlayer": live tickets a player keeps; a new login drops the oldest
    int64_t eventBytesPerPlayer =
        256 * 1024;  // "EventBytesLimit": {"PerPlayer": 262144, "WindowSeconds": 60}
    int eventBytesWindowSeconds = 60;
    int64_t eventFileBytes = 64LL * 1024 * 1024;  // "EventFileBytes": where an event file is continued
    // "Maintenance": {"IntervalSeconds": 60, "QuietSeconds": 5}: the store's housekeeping runs this
    // often, and also once a quiet spell without requests has lasted QuietSeconds. 0: never on a timer.
    int maintenanceSeconds = 60;
    int quietSeconds = 5;
    // "SessionCacheSeconds": how long a checked ticket is remembered (never past its expiry); 0: off.
    int sessionCacheSeconds = 60;
};

// Reads `dir/settings.json` over the defaults; a missing file gives the defaults. Throws
// std::runtime_error on a file that is not valid JSON or has values of the wrong kind.
TitleSettings LoadTitleSettings(const std::string& dir);

// The title data file, read again whenever its modification time or size changes. Every call looks
// at the file; callers share one parsed copy, which a change of the file replaces while those
// holding the old copy keep it.
class TitleDataFile {
public:
    using Data = std::map<std::string, std::string>;
    explicit TitleDataFile(std::string path) : path_(std::move(path)) {}
    std::shared_ptr<const Data> Read();

private:
    std::string path_;
    std::mutex mutex_;
    int64_t stamp_ = -1;                                                 // under mutex_
    std::shared_ptr<const Data> data_ = std::make_shared<const Data>();  // under mutex_
};

// Appends one line per event; each line is written with a single write so that several server
// processes can share the files. The file is chosen by the UTC day of `nowMs` and continued in the
// next numbered file once it holds `maxBytes`; every process finds the same file, so nothing is
// renamed under another's feet.
class EventLog {
public:
    EventLog(std::string dir, int64_t maxBytes) : dir_(std::move(dir)), maxBytes_(maxBytes) {}
    ~EventLog();
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;

    void Append(const std::string& line, int64_t nowMs);
    // The file the next line goes to (for tests and tools).
    std::string CurrentPath() const;

private:
    std::string PathOf(const std::string& day, int part) const;
    void Open(const std::string& day, int part);

    std::string dir_;
    int64_t maxBytes_;
    mutable std::mutex mutex_;
    int fd_ = -1;
    std::string day_;
    int part_ = 0;
};

}  // namespace backend
