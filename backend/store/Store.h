#pragma once
// Everything the server keeps, behind one interface with two back ends: SQLite (embedded, one
// machine) and Redis (several stateless server processes share one title). Every method is one
// atomic step, safe to call from many threads and, on Redis, from many processes at once.
// A store holds one title; the title is fixed when the store is opened.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace backend {

// Names and emails are found whatever their ASCII case: both stores index them lower-cased.
inline std::string AsciiLower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

struct AccountRecord {
    std::string id;        // PlayFabId: 16 upper-case hex digits
    std::string entityId;  // the title player account entity id
    int64_t created = 0;
    int64_t lastLogin = 0;  // 0: never logged in
    std::string deviceId, username, email, passwordHash, displayName, avatarUrl, contactEmail, language;
    std::string origination;  // how the account was made: "Android", "Organic", "Simulated"
    int32_t profileVersion = 0;
    uint32_t dataVersion = 0;
    bool simulated = false;  // a seeded rival, not a person
};

enum class AccountKey { Id, DeviceId, Username, Email, DisplayName };

// Which unique field stopped a write.
enum class Conflict { None, NotFound, DeviceId, Username, Email, DisplayName, AlreadyLinked };

enum class TokenKind { SessionTicket, EntityToken };

struct TokenRecord {
    std::string playerId;
    int64_t expires = 0;
};

enum class Aggregation { Last, Max, Min, Sum };

struct StatisticWrite {
    std::string name;
    int32_t value = 0;
    Aggregation aggregation = Aggregation::Last;
};

struct StatisticValue {
    std::string name;
    int32_t value = 0;
    uint32_t version = 0;
};

struct BoardEntry {
    std::string playerId;
    int32_t value = 0;
    int32_t position = 0;
    std::string displayName, avatarUrl;
    int64_t created = 0, lastLogin = 0;
};

struct UserDataItem {
    std::string value;
    int64_t updated = 0;
    bool isPublic = false;
};

struct UserDataChange {
    std::string key;
    std::optional<std::string> value;  // absent: delete the key
};

enum class LanguageOutcome { Created, Updated, Deleted, None, VersionMismatch, NotFound };

struct LanguageResult {
    LanguageOutcome outcome = LanguageOutcome::None;
    int32_t version = 0;
};

inline constexpr int64_t kLongestWindowMs = 24LL * 3600 * 1000;

struct MaintenanceReport {
    int64_t tokensPurged = 0;
    int64_t countersPurged = 0;
    bool checkpointed = false;  // the write-ahead log was copied and truncated (SQLite)
};

class Store {
public:
    virtual ~Store() = default;

    virtual std::optional<AccountRecord> FindAccount(AccountKey key, const std::string& value) = 0;
    // Display names are unique only among real accounts when `uniqueNames`; rivals never hold one.
    virtual Conflict CreateAccount(const AccountRecord& account, bool uniqueNames) = 0;
    // Records a login and returns the previous login time (0 when none).
    virtual int64_t TouchLogin(const std::string& id, int64_t now) = 0;
    virtual Conflict AddCredentials(const std::string& id, const std::string& username,
                                    const std::string& email, const std::string& passwordHash) = 0;
    virtual Conflict SetDisplayName(const std::string& id, const std::string& name, bool uniqueNames) = 0;
    virtual bool SetAvatarUrl(const std::string& id, const std::string& url) = 0;
    virtual bool SetContactEmail(const std::string& id, const std::string& email) = 0;
    virtual LanguageResult SetLanguage(const std::string& id, const std::optional<std::string>& language,
                                       std::optional<int32_t> expectedVersion) = 0;

    // `now` lets a store drop tokens that have already expired. A player keeps at most
    // `maxPerPlayer` live tokens of a kind: putting one more drops the one that expires first, so
    // logging in again and again cannot grow the store.
    virtual void PutToken(TokenKind kind, const std::string& token, const TokenRecord& record, int64_t now,
                          int maxPerPlayer) = 0;
    virtual std::optional<TokenRecord> GetToken(TokenKind kind, const std::string& token) = 0;

    // Applies all writes or none: false when a Sum would leave the 32-bit range.
    // A write that leaves a value unchanged keeps its place among equal values.
    virtual bool UpdateStatistics(const std::string& playerId, const std::vector<StatisticWrite>& writes,
                                  std::string* overflowName) = 0;
    virtual std::vector<StatisticValue> GetStatistics(const std::string& playerId) = 0;

    // Leaderboards: highest value first; equal values by who reached the value first, then by id.
    virtual int64_t BoardSize(const std::string& board) = 0;
    // The 0-based position of a player's entry, or absent when the player has no value.
    virtual std::optional<int64_t> PositionOf(const std::string& board, const std::string& playerId) = 0;
    virtual std::vector<BoardEntry> Range(const std::string& board, int64_t start, int count) = 0;
    // The window of `count` rows around a player's entry: up to count/2 rows above it, more below
    // when the player is near the top. Empty, with no position, when the player has no value.
    struct Window {
        std::optional<int64_t> position;
        std::vector<BoardEntry> entries;
    };
    virtual Window AroundPlayer(const std::string& board, const std::string& playerId, int count) = 0;

    // Returns the new data version.
    virtual uint32_t UpdateUserData(const std::string& playerId, const std::vector<UserDataChange>& changes,
                                    bool isPublic, int64_t now) = 0;
    virtual std::map<std::string, UserDataItem> GetUserData(const std::string& playerId,
                                                            uint32_t* version) = 0;

    // Adds `delta` (may be negative) with the balance held to the 32-bit range; returns the new
    // balance and stores the change actually applied in `applied`.
    virtual int32_t ModifyCurrency(const std::string& playerId, const std::string& code, int64_t delta,
                                   int32_t initial, int32_t* applied) = 0;

    // Adds `amount` to the counter `key` for the fixed window starting at `windowStart` (a counter
    // of an earlier window starts again from 0) and returns the counter's new value; an amount of 0
    // only reads it. Keys are free text ("stats:ID", "login-address:ADDR", …). Windows are at most
    // kLongestWindowMs long: counters older than that are purged.
    virtual int64_t CountInWindow(const std::string& key, int64_t windowStart, int64_t windowMs,
                                  int64_t amount) = 0;

    // Housekeeping the server runs regularly and when it is quiet: drops expired tokens and stale
    // counters, and on SQLite copies the write-ahead log into the database and truncates it.
    virtual MaintenanceReport Maintain(int64_t now) = 0;

    virtual std::optional<std::string> GetMeta(const std::string& key) = 0;
    // False when the key already had a value (the value is then left alone).
    virtual bool SetMetaIfAbsent(const std::string& key, const std::string& value) = 0;

    // Seeded rivals: made in bulk with one statistic each; listed and removed as a group.
    virtual void CreateSimulated(const std::vector<AccountRecord>& accounts, const std::string& board,
                                 const std::vector<int32_t>& values) = 0;
    virtual std::vector<std::string> SimulatedIds() = 0;
    virtual int RemoveSimulated() = 0;
};

// "sqlite" (a file under dataDir) or "redis://HOST:PORT[/DB]". Throws std::runtime_error when the
// store cannot be opened.
std::unique_ptr<Store> OpenStore(const std::string& storeUri, const std::string& dataDir,
                                 const std::string& titleId);

}  // namespace backend
