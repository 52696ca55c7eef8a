/*
 * Keeps accounts, tokens, statistics, user data, currencies, rate counters and metadata in one
 * SQLite file and answers leaderboard queries from it. A public call leases a pooled connection,
 * opens a transaction where it writes or needs several reads to agree, and runs cached statements
 * through static helpers that take that connection. Leaderboard order lives in the text sort key
 * of each stat row, while a tree of counts beside it turns a key into a position and a position
 * into a key range without counting the whole board. Whatever changes a stat row must change the
 * tree in the same transaction, or positions drift. The constructor creates the schema and fills
 * the name keys before the pool serves any call.
 */
#include "backend/store/SqliteStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <unordered_map>

#include "backend/DisplayName.h"
#include "backend/store/SortKey.h"

namespace backend {

namespace {

// The count tree: level L (0..6) counts entries by the top 4(L+1) bits of the descending value.
constexpr int kLevels = 7;
// Level 0 shifts by 28 and keeps one hex digit; level 6 shifts by 4 and keeps seven, so its
// buckets span 16 neighbouring values. The value 1000 has the descending value 7FFFFC17 and falls
// in the level 6 bucket 7FFFFC1, which holds the values 1007 down to 992.
inline int ShiftOf(int level) {
    return 28 - 4 * level;
}

// Each statement is skipped when its table or index exists, so editing a table here does not alter
// a database already on disk. The order of the account columns matters, because Find reads them by
// number. The name_key column is not listed: BuildNameKeys appends it, which puts it after
// simulated.
const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS account(
  id TEXT PRIMARY KEY, entity_id TEXT NOT NULL, created INTEGER NOT NULL, last_login INTEGER NOT NULL DEFAULT 0,
  device_id TEXT, username TEXT, email TEXT, password_hash TEXT, display_name TEXT, avatar_url TEXT,
  contact_email TEXT, language TEXT, origination TEXT, profile_version INTEGER NOT NULL DEFAULT 0,
  data_version INTEGER NOT NULL DEFAULT 0, simulated INTEGER NOT NULL DEFAULT 0);
CREATE UNIQUE INDEX IF NOT EXISTS account_device ON account(device_id) WHERE device_id IS NOT NULL;
CREATE UNIQUE INDEX IF NOT EXISTS account_username ON account(username COLLATE NOCASE) WHERE username IS NOT NULL;
CREATE UNIQUE INDEX IF NOT EXISTS account_email ON account(email COLLATE NOCASE) WHERE email IS NOT NULL;
CREATE INDEX IF NOT EXISTS account_name ON account(display_name) WHERE display_name IS NOT NULL;
CREATE INDEX IF NOT EXISTS account_simulated ON account(simulated) WHERE simulated = 1;
CREATE TABLE IF NOT EXISTS token(token TEXT PRIMARY KEY, kind INTEGER NOT NULL, player_id TEXT NOT NULL,
  expires INTEGER NOT NULL) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS token_expires ON token(expires);
CREATE INDEX IF NOT EXISTS token_player ON token(player_id, kind, expires);
CREATE TABLE IF NOT EXISTS stat(player_id TEXT NOT NULL, name TEXT NOT NULL, value INTEGER NOT NULL,
  seq INTEGER NOT NULL, sort_key TEXT NOT NULL, PRIMARY KEY(player_id, name)) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS stat_board ON stat(name, sort_key);
CREATE TABLE IF NOT EXISTS rank_node(name TEXT NOT NULL, level INTEGER NOT NULL, prefix INTEGER NOT NULL,
  cnt INTEGER NOT NULL, PRIMARY KEY(name, level, prefix)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS user_data(player_id TEXT NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL,
  updated INTEGER NOT NULL, public INTEGER NOT NULL, PRIMARY KEY(player_id, key)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS currency(player_id TEXT NOT NULL, code TEXT NOT NULL, balance INTEGER NOT NULL,
  PRIMARY KEY(player_id, code)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS rate(player_id TEXT PRIMARY KEY, window INTEGER NOT NULL, cnt INTEGER NOT NULL)
  WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value TEXT NOT NULL) WITHOUT ROWID;
)sql";

// A short-lived handle on a statement that the connection's cache owns. One SQL literal maps to
// one shared statement, so two handles from the same literal must not be in use at once on a
// connection. That is one reason reads sit in small blocks of their own.
class Statement {
public:
    Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
    // Resetting ends a read that stopped before its last row and readies the cached statement for
    // its next user. Clearing the bindings drops the old values, so a parameter left unbound next
    // time is NULL and not a leftover.
    ~Statement() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    Statement& Bind(int index, const std::string& text) {
        // SQLITE_TRANSIENT makes SQLite copy the text at once, so callers may bind temporaries
        // such as Hex8(...) that are gone before the first step. The explicit length saves SQLite
        // from looking for a terminator.
        sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    // Empty text is stored as NULL, so the unique indexes skip it.
    Statement& BindOrNull(int index, const std::string& text) {
        if (text.empty()) {
            sqlite3_bind_null(stmt_, index);
        } else {
            Bind(index, text);
        }
        return *this;
    }
    Statement& Bind(int index, int64_t value) {
        sqlite3_bind_int64(stmt_, index, value);
        return *this;
    }
    // True means a row is ready to read, false means the statement has finished. Every other
    // result throws, including a lock still held by someone else when the busy time-out ends, so
    // callers need no error checks of their own.
    bool Step() {
        int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(db_));
    }
    // Steps to the end and ignores any rows; meant for statements run for their effect, such as
    // writes, BEGIN and COMMIT.
    void Run() {
        while (Step()) {
        }
    }
    int64_t Int(int column) { return sqlite3_column_int64(stmt_, column); }
    // The column's text as SQLite holds it (valid until the next step); Bytes after Raw.
    const char* Raw(int column) { return reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column)); }
    int Bytes(int column) { return sqlite3_column_bytes(stmt_, column); }
    // NULL reads back as empty text, the reverse of BindOrNull, so an unset field makes the round
    // trip as an empty string.
    std::string Text(int column) {
        const unsigned char* text = sqlite3_column_text(stmt_, column);
        return text ? std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(stmt_, column))
                    : std::string();
    }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_;
};

// One database handle with its prepared statements. It is opened with NOMUTEX, so SQLite does no
// locking of its own on it and only one thread may use it at a time; Lease sees to that.
class SqliteConnection {
public:
    explicit SqliteConnection(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &db_,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            // SQLite usually supplies a handle even when opening fails, to carry the message, and
            // that handle must still be closed. The text is copied first because closing frees it.
            // A null handle means there was no memory for one.
            std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw std::runtime_error("cannot open " + path + ": " + message);
        }
        sqlite3_busy_timeout(db_, 10000);
        // After a checkpoint resets the write-ahead log, the file is cut back to this size.
        Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA journal_size_limit=16777216;");
    }
    ~SqliteConnection() {
        // Statements go first: sqlite3_close refuses to close a handle that still has unfinalized
        // ones.
        for (auto& entry : cache_) sqlite3_finalize(entry.second);
        sqlite3_close(db_);
    }
    void Exec(const char* sql) {
        char* error = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            std::string message = error ? error : "unknown";
            sqlite3_free(error);
            throw std::runtime_error("sqlite: " + message);
        }
    }
    sqlite3* Handle() { return db_; }
    // Compiles a text on first use and keeps the result for the life of the connection. The lookup
    // compares addresses and not characters, so pass string literals only: a buffer built at run
    // time could reuse an address and fetch the statement of some other text.
    Statement Prepare(const char* sql) {
        auto found = cache_.find(sql);
        if (found == cache_.end()) {
            sqlite3_stmt* stmt = nullptr;
            if (sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) != SQLITE_OK) {
                throw std::runtime_error(std::string("sqlite prepare: ") + sqlite3_errmsg(db_));
            }
            found = cache_.emplace(sql, stmt).first;
        }
        return Statement(db_, found->second);
    }

private:
    sqlite3* db_ = nullptr;
    std::unordered_map<const char*, sqlite3_stmt*> cache_;  // keyed by the literal's address
};

// Rolls back unless committed; writers take the lock up front so two writers never deadlock
// trying to upgrade.
class Transaction {
public:
    // A plain BEGIN takes no lock until the first read, and from then on all reads of the
    // transaction see the same snapshot. BEGIN IMMEDIATE takes the write lock now, so what a
    // writer reads cannot be changed by another writer before it commits.
    Transaction(SqliteConnection& c, bool write) : c_(c) {
        c_.Prepare(write ? "BEGIN IMMEDIATE" : "BEGIN").Run();
    }
    // Early returns, exceptions and read-only transactions all end here. Errors are swallowed
    // because the destructor may run while another exception is unwinding, and a second one would
    // end the process. Declare the transaction after its Lease, so that it ends before the
    // connection goes back to the pool.
    ~Transaction() {
        if (!done_) {
            try {
                c_.Prepare("ROLLBACK").Run();
            } catch (...) {
            }
        }
    }
    void Commit() {
        c_.Prepare("COMMIT").Run();
        // Set only once COMMIT has succeeded; if it throws, the destructor still rolls back.
        done_ = true;
    }

private:
    SqliteConnection& c_;
    bool done_ = false;
};

// Writes the same eight upper-case digits that open an entry key, so the result can serve as a
// bound in sort_key comparisons. Being shorter, it sorts before every full key that starts with
// the same digits.
std::string Hex8(uint32_t value) {
    char text[16];
    snprintf(text, sizeof text, "%08X", value);
    return text;
}

// SQLite's memory statistics take a global lock on every allocation of every connection; the
// server reads none of them. The switch works only before SQLite starts, so it is tried once,
// before the first connection of the process (a program that opened SQLite earlier keeps them).
void TurnOffMemoryStatistics() {
    static std::once_flag once;
    std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
}

bool HasColumn(SqliteConnection& c, const char* table, const char* column) {
    Statement s = c.Prepare("SELECT 1 FROM pragma_table_info(?) WHERE name = ?");
    return s.Bind(1, std::string(table)).Bind(2, std::string(column)).Step();
}

// Helpers that take a SqliteConnection work on the caller's lease and inside its transaction. They
// must not take a lease themselves: a thread that holds one connection while waiting for a second
// could block forever once the pool is used up.
class SqliteStore final : public Store {
public:
    explicit SqliteStore(const std::string& path) : path_(path) {
        TurnOffMemoryStatistics();
        {
            // Set-up runs on a connection outside the pool that closes at the end of this block,
            // so the tables and name keys are in place before the first lease.
            SqliteConnection first(path_);
            first.Exec(kSchema);
            BuildNameKeys(first);
        }
        unsigned count = std::thread::hardware_concurrency();
        // The pool holds between 4 and 16 connections: 8 hardware threads give 8, and 64 give 16.
        // A count of 0, which means the number is unknown, gives 4.
        poolSize_ = count < 4 ? 4 : (count > 16 ? 16 : count);
    }

    std::optional<AccountRecord> FindAccount(AccountKey key, const std::string& value) override {
        Lease c(*this);
        return Find(*c, key, value);
    }

    // The checks and the insert share one write transaction, so no other writer can claim a name
    // between them. The first clash in the order device, username, email, display name is the one
    // reported, and nothing is stored. Simulated accounts skip the display name check.
    Conflict CreateAccount(const AccountRecord& a, bool uniqueNames) override {
        Lease c(*this);
        Transaction t(*c, true);
        if (!a.deviceId.empty() && Find(*c, AccountKey::DeviceId, a.deviceId)) return Conflict::DeviceId;
        if (!a.username.empty() && Find(*c, AccountKey::Username, a.username)) return Conflict::Username;
        if (!a.email.empty() && Find(*c, AccountKey::Email, a.email)) return Conflict::Email;
        if (uniqueNames && !a.simulated && !a.displayName.empty() && NameTaken(*c, a.displayName, a.id)) {
            return Conflict::DisplayName;
        }
        Insert(*c, a);
        t.Commit();
        return Conflict::None;
    }

    // Returns the login time from before this call. The result is 0 both for an account that has
    // never logged in and for an unknown id, for which the update matches no row.
    int64_t TouchLogin(const std::string& id, int64_t now) override {
        Lease c(*this);
        Transaction t(*c, true);
        int64_t previous = 0;
        {
            Statement s = c->Prepare("SELECT last_login FROM account WHERE id = ?");
            s.Bind(1, id);
            if (s.Step()) previous = s.Int(0);
        }
        c->Prepare("UPDATE account SET last_login = ? WHERE id = ?").Bind(1, now).Bind(2, id).Run();
        t.Commit();
        return previous;
    }

    // Works once per account: if either a username or an email is already set, it answers
    // AlreadyLinked and changes nothing. The email is stored in lower case, as Insert does.
    Conflict AddCredentials(const std::string& id, const std::string& username, const std::string& email,
                            const std::string& passwordHash) override {
        Lease c(*this);
        Transaction t(*c, true);
        std::optional<AccountRecord> account = Find(*c, AccountKey::Id, id);
        if (!account) return Conflict::NotFound;
        if (!account->username.empty() || !account->email.empty()) return Conflict::AlreadyLinked;
        if (Find(*c, AccountKey::Username, username)) return Conflict::Username;
        if (Find(*c, AccountKey::Email, email)) return Conflict::Email;
        c->Prepare("UPDATE account SET username = ?, email = ?, password_hash = ? WHERE id = ?")
            .Bind(1, username)
            .Bind(2, AsciiLower(email))
            .Bind(3, passwordHash)
            .Bind(4, id)
            .Run();
        t.Commit();
        return Conflict::None;
    }

    // The shown name and its key are written together, because NameTaken and the lookup of real
    // players go by the key alone. The player's own id is left out of the clash check, so setting
    // a name again does not collide with itself. An empty name clears both columns.
    Conflict SetDisplayName(const std::string& id, const std::string& name, bool uniqueNames) override {
        Lease c(*this);
        Transaction t(*c, true);
        std::optional<AccountRecord> account = Find(*c, AccountKey::Id, id);
        if (!account) return Conflict::NotFound;
        if (uniqueNames && !account->simulated && NameTaken(*c, name, id)) return Conflict::DisplayName;
        c->Prepare("UPDATE account SET display_name = ?, name_key = ? WHERE id = ?")
            .BindOrNull(1, name)
            .BindOrNull(2, NameKeyOf(name, account->simulated))
            .Bind(3, id)
            .Run();
        t.Commit();
        return Conflict::None;
    }

    // Empty text clears the column to NULL; false means there is no such account.
    bool SetAvatarUrl(const std::string& id, const std::string& url) override {
        return SetColumn("UPDATE account SET avatar_url = ? WHERE id = ?", id, url);
    }

    bool SetContactEmail(const std::string& id, const std::string& email) override {
        return SetColumn("UPDATE account SET contact_email = ? WHERE id = ?", id, email);
    }

    // An optimistic update guarded by profile_version. With version 3 stored and no language,
    // setting "de" while expecting 3 gives Created and version 4; expecting 2 gives
    // VersionMismatch and reports 3. Without an expected version the check is skipped.
    LanguageResult SetLanguage(const std::string& id, const std::optional<std::string>& language,
                               std::optional<int32_t> expectedVersion) override {
        Lease c(*this);
        Transaction t(*c, true);
        std::optional<AccountRecord> account = Find(*c, AccountKey::Id, id);
        LanguageResult result;
        if (!account) {
            result.outcome = LanguageOutcome::NotFound;
            return result;
        }
        result.version = account->profileVersion;
        // Tested before the no-change case, so a caller with a stale version hears of it even when
        // the language it asks for is already stored.
        if (expectedVersion && *expectedVersion != account->profileVersion) {
            result.outcome = LanguageOutcome::VersionMismatch;
            return result;
        }
        // A missing language and an empty one both ask for removal. If nothing is stored either,
        // the outcome is None and the version stays as it was.
        std::string wanted = language.value_or("");
        if (wanted == account->language) {
            result.outcome = LanguageOutcome::None;
            return result;
        }
        result.outcome = wanted.empty()              ? LanguageOutcome::Deleted
                         : account->language.empty() ? LanguageOutcome::Created
                                                     : LanguageOutcome::Updated;
        result.version = account->profileVersion + 1;
        c->Prepare("UPDATE account SET language = ?, profile_version = ? WHERE id = ?")
            .BindOrNull(1, wanted)
            .Bind(2, result.version)
            .Bind(3, id)
            .Run();
        t.Commit();
        return result;
    }

    // Clears expired tokens of all players, stores the new one, then trims this player's tokens of
    // the same kind, all in one transaction. Since the insert comes before the trim, the new token
    // counts towards the limit.
    void PutToken(TokenKind kind, const std::string& token, const TokenRecord& record, int64_t now,
                  int maxPerPlayer) override {
        Lease c(*this);
        Transaction t(*c, true);
        c->Prepare("DELETE FROM token WHERE expires < ?").Bind(1, now).Run();
        c->Prepare("INSERT OR REPLACE INTO token(token, kind, player_id, expires) VALUES(?, ?, ?, ?)")
            .Bind(1, token)
            .Bind(2, static_cast<int64_t>(kind))
            .Bind(3, record.playerId)
            .Bind(4, record.expires)
            .Run();
        // Skips the maxPerPlayer tokens that expire last and deletes the rest: with a limit of 5
        // and 7 tokens, the 2 that expire soonest go. SQLite accepts OFFSET only after LIMIT, and
        // LIMIT -1 means no limit.
        c->Prepare(
             "DELETE FROM token WHERE token IN (SELECT token FROM token WHERE player_id = ?1 AND kind = ?2 "
             "ORDER BY expires DESC LIMIT -1 OFFSET ?3)")
            .Bind(1, record.playerId)
            .Bind(2, static_cast<int64_t>(kind))
            .Bind(3, static_cast<int64_t>(maxPerPlayer))
            .Run();
        t.Commit();
    }

    // The kind must match as well, so a token of one kind is not found under another. Expiry is
    // not tested here: an expired token is returned until it is purged, and the caller has to
    // compare the expires field.
    std::optional<TokenRecord> GetToken(TokenKind kind, const std::string& token) override {
        Lease c(*this);
        Statement s = c->Prepare("SELECT player_id, expires FROM token WHERE token = ? AND kind = ?");
        s.Bind(1, token).Bind(2, static_cast<int64_t>(kind));
        if (!s.Step()) return std::nullopt;
        return TokenRecord{s.Text(0), s.Int(1)};
    }

    // Applies all the writes or none. A statistic named twice in one call builds on its own
    // earlier write, because the second read runs in the same transaction.
    bool UpdateStatistics(const std::string& playerId, const std::vector<StatisticWrite>& writes,
                          std::string* overflowName) override {
        Lease c(*this);
        Transaction t(*c, true);
        for (const StatisticWrite& w : writes) {
            std::optional<int64_t> old;
            {
                Statement s = c->Prepare("SELECT value FROM stat WHERE player_id = ? AND name = ?");
                s.Bind(1, playerId).Bind(2, w.name);
                if (s.Step()) old = s.Int(0);
            }
            // Without a stored value the new one is taken as it is, whatever the aggregation.
            int64_t value = w.value;
            if (old) {
                switch (w.aggregation) {
                    case Aggregation::Last:
                        break;
                    case Aggregation::Max:
                        value = std::max<int64_t>(*old, w.value);
                        break;
                    case Aggregation::Min:
                        value = std::min<int64_t>(*old, w.value);
                        break;
                    case Aggregation::Sum:
                        // Added in 64 bits, so the range test below sees the true sum: 2147483640
                        // + 10 gives 2147483650, which is over the limit and is refused instead of
                        // wrapping to a negative number.
                        value = *old + w.value;
                        break;
                }
            }
            if (value < INT32_MIN || value > INT32_MAX) {
                if (overflowName) *overflowName = w.name;
                return false;  // the transaction rolls back every earlier write of this call
            }
            // An unchanged value keeps its old sequence number, and so its place among equal
            // values. A Max write of 900 over a stored 1000 ends here.
            if (old && *old == value) continue;
            int64_t seq = NextSequence(*c, 1);
            std::string key = EntryKey(static_cast<int32_t>(value), seq, playerId);
            // The old value leaves its buckets before the new one enters its own further down.
            // Where both share a bucket, the two changes cancel out. A player's first value on a
            // board has nothing to take away.
            if (old) AddToTree(*c, w.name, DescendingValue(static_cast<int32_t>(*old)), -1);
            c->Prepare(
                 "INSERT OR REPLACE INTO stat(player_id, name, value, seq, sort_key) VALUES(?, ?, ?, ?, ?)")
                .Bind(1, playerId)
                .Bind(2, w.name)
                .Bind(3, value)
                .Bind(4, seq)
                .Bind(5, key)
                .Run();
            AddToTree(*c, w.name, DescendingValue(static_cast<int32_t>(value)), +1);
        }
        t.Commit();
        return true;
    }

    std::vector<StatisticValue> GetStatistics(const std::string& playerId) override {
        Lease c(*this);
        Statement s = c->Prepare("SELECT name, value FROM stat WHERE player_id = ? ORDER BY name");
        s.Bind(1, playerId);
        std::vector<StatisticValue> out;
        while (s.Step()) out.push_back({s.Text(0), static_cast<int32_t>(s.Int(1)), 0});
        return out;
    }

    // Every entry is counted once at level 0, which has at most 16 buckets, so this adds a handful
    // of rows instead of counting the board. An unknown board gives 0.
    int64_t BoardSize(const std::string& board) override {
        Lease c(*this);
        Statement s = c->Prepare("SELECT COALESCE(SUM(cnt), 0) FROM rank_node WHERE name = ? AND level = 0");
        s.Bind(1, board);
        s.Step();
        return s.Int(0);
    }

    // Positions count from 0. The key is looked up and ranked in one read transaction, so a score
    // written in between cannot mix two states of the board.
    std::optional<int64_t> PositionOf(const std::string& board, const std::string& playerId) override {
        Lease c(*this);
        Transaction t(*c, false);
        std::string key = KeyOf(*c, board, playerId);
        if (key.empty()) return std::nullopt;
        return Position(*c, board, key);
    }

    // Puts the player near the middle. With count 5 and position 10 it takes 2 entries above and
    // then 3 from the player on, positions 8 to 12. At position 1 only 1 fits above, so 4 follow.
    // Near the end of the board the window is simply shorter. A player without an entry, or a
    // count of 0 or less, gets the default window.
    Window AroundPlayer(const std::string& board, const std::string& playerId, int count) override {
        Window window;
        Lease c(*this);
        Transaction t(*c, false);
        std::string key = KeyOf(*c, board, playerId);
        if (key.empty() || count <= 0) return window;
        int64_t position = Position(*c, board, key);
        window.position = position;
        int64_t above = std::min<int64_t>(position, count / 2);
        // Walk outwards from the player's key along the board index: no offsets, however deep.
        {
            Statement s = c->Prepare(
                "SELECT s.player_id, s.sort_key, a.display_name, a.avatar_url, a.created, a.last_login "
                "FROM stat s LEFT JOIN account a ON a.id = s.player_id WHERE s.name = ? AND s.sort_key < ? "
                "ORDER BY s.sort_key DESC LIMIT ?");
            s.Bind(1, board).Bind(2, key).Bind(3, above);
            // The rows arrive nearest first, so positions count down from the one just above the
            // player. The reversal then puts them in board order before the second half is
            // appended.
            ReadRows(s, position - 1, -1, &window.entries);
            std::reverse(window.entries.begin(), window.entries.end());
        }
        Statement s = c->Prepare(
            "SELECT s.player_id, s.sort_key, a.display_name, a.avatar_url, a.created, a.last_login "
            "FROM stat s LEFT JOIN account a ON a.id = s.player_id WHERE s.name = ? AND s.sort_key >= ? "
            "ORDER BY s.sort_key LIMIT ?");
        // Uses the number of rows really read, so the total stays within count. The comparison is
        // >=, so the player's own entry is the first row of this half.
        s.Bind(1, board).Bind(2, key).Bind(3, count - static_cast<int64_t>(window.entries.size()));
        ReadRows(s, position, +1, &window.entries);
        return window;
    }

    // Finds the bucket of `start` through the tree and reads from there, so a deep page costs
    // about as much as the first. A negative start, a count of 0 or less, or a start past the end
    // gives an empty list.
    std::vector<BoardEntry> Range(const std::string& board, int64_t start, int count) override {
        std::vector<BoardEntry> out;
        if (start < 0 || count <= 0) return out;
        Lease c(*this);
        Transaction t(*c, false);
        // Walk down the count tree to the bucket holding position `start`.
        int64_t remaining = start;
        // The bucket chosen one level up. Its children have the prefixes parent * 16 to parent *
        // 16 + 15, and a parent of 0 at level 0 covers that whole level.
        int64_t parent = 0;
        for (int level = 0; level < kLevels; ++level) {
            Statement s = c->Prepare(
                "SELECT prefix, cnt FROM rank_node WHERE name = ? AND level = ? AND prefix BETWEEN ? AND ? "
                "AND cnt > 0 "
                "ORDER BY prefix");
            s.Bind(1, board).Bind(2, level).Bind(3, parent << 4).Bind(4, (parent << 4) + 15);
            bool found = false;
            while (s.Step()) {
                int64_t cnt = s.Int(1);
                // Whole buckets are skipped until the one that holds the position. For start 25
                // with 20 entries in bucket 7 and 40 in bucket 8, the first is passed, 5 remain,
                // and the next level searches prefixes 128 to 143 for position 5.
                if (remaining < cnt) {
                    parent = s.Int(0);
                    found = true;
                    break;
                }
                remaining -= cnt;
            }
            if (!found) return out;  // past the end of the board
        }
        Statement s = c->Prepare(
            "SELECT s.player_id, s.sort_key, a.display_name, a.avatar_url, a.created, a.last_login "
            "FROM stat s LEFT JOIN account a ON a.id = s.player_id WHERE s.name = ? AND s.sort_key >= ? "
            "ORDER BY s.sort_key LIMIT ? OFFSET ?");
        // Shifting the seven-digit bucket left once more gives its lowest descending value:
        // 7FFFFC1 becomes the bound 7FFFFC10. The offset is smaller than the bucket's own count,
        // so only entries among 16 neighbouring values are skipped.
        s.Bind(1, board).Bind(2, Hex8(static_cast<uint32_t>(parent << 4))).Bind(3, count).Bind(4, remaining);
        ReadRows(s, start, +1, &out);
        return out;
    }

    // A change with a value is stored and one without is deleted. All stored items get the same
    // time and the same public flag. The data version rises by one per call, however many changes
    // there are, even for an empty list.
    uint32_t UpdateUserData(const std::string& playerId, const std::vector<UserDataChange>& changes,
                            bool isPublic, int64_t now) override {
        Lease c(*this);
        Transaction t(*c, true);
        for (const UserDataChange& change : changes) {
            if (change.value) {
                c->Prepare(
                     "INSERT OR REPLACE INTO user_data(player_id, key, value, updated, public) VALUES(?, ?, "
                     "?, ?, ?)")
                    .Bind(1, playerId)
                    .Bind(2, change.key)
                    .Bind(3, *change.value)
                    .Bind(4, now)
                    .Bind(5, isPublic ? 1 : 0)
                    .Run();
            } else {
                c->Prepare("DELETE FROM user_data WHERE player_id = ? AND key = ?")
                    .Bind(1, playerId)
                    .Bind(2, change.key)
                    .Run();
            }
        }
        c->Prepare("UPDATE account SET data_version = data_version + 1 WHERE id = ?").Bind(1, playerId).Run();
        uint32_t version = 0;
        {
            // Read back before the commit, so the number belongs to this call and not to a later
            // writer. It is 0 when there is no such account.
            Statement s = c->Prepare("SELECT data_version FROM account WHERE id = ?");
            s.Bind(1, playerId);
            if (s.Step()) version = static_cast<uint32_t>(s.Int(0));
        }
        t.Commit();
        return version;
    }

    // The items and the version come from one snapshot, so a caller that keeps both can compare
    // the version later. `version` must not be null.
    std::map<std::string, UserDataItem> GetUserData(const std::string& playerId, uint32_t* version) override {
        Lease c(*this);
        Transaction t(*c, false);
        std::map<std::string, UserDataItem> out;
        {
            Statement s = c->Prepare("SELECT key, value, updated, public FROM user_data WHERE player_id = ?");
            s.Bind(1, playerId);
            while (s.Step()) out[s.Text(0)] = UserDataItem{s.Text(1), s.Int(2), s.Int(3) != 0};
        }
        Statement s = c->Prepare("SELECT data_version FROM account WHERE id = ?");
        s.Bind(1, playerId);
        *version = s.Step() ? static_cast<uint32_t>(s.Int(0)) : 0;
        return out;
    }

    // A player without a row for this currency starts from `initial`, and the resulting balance is
    // stored even when delta is 0. `applied` must not be null.
    int32_t ModifyCurrency(const std::string& playerId, const std::string& code, int64_t delta,
                           int32_t initial, int32_t* applied) override {
        Lease c(*this);
        Transaction t(*c, true);
        int64_t balance = initial;
        {
            Statement s = c->Prepare("SELECT balance FROM currency WHERE player_id = ? AND code = ?");
            s.Bind(1, playerId).Bind(2, code);
            if (s.Step()) balance = s.Int(0);
        }
        // Clamped instead of refused, with the real change reported through `applied`: a balance
        // of 2147483600 plus 100 stops at 2147483647, and applied is 47.
        int64_t next = std::clamp<int64_t>(balance + delta, INT32_MIN, INT32_MAX);
        *applied = static_cast<int32_t>(next - balance);
        c->Prepare("INSERT OR REPLACE INTO currency(player_id, code, balance) VALUES(?, ?, ?)")
            .Bind(1, playerId)
            .Bind(2, code)
            .Bind(3, next)
            .Run();
        t.Commit();
        return static_cast<int32_t>(next);
    }

    // Keeps one row per key, holding the latest window and its count. With window 60000 and count
    // 3 stored, adding 2 in the same window gives 5, while adding 2 in window 120000 starts again
    // at 2. An amount of 0 only looks and takes no write lock.
    int64_t CountInWindow(const std::string& key, int64_t windowStart, int64_t, int64_t amount) override {
        Lease c(*this);
        if (amount == 0) {
            Statement s = c->Prepare("SELECT window, cnt FROM rate WHERE player_id = ?");
            s.Bind(1, key);
            // Step has to come first: the columns may be read only when there is a row. A count
            // from another window is treated as 0.
            return s.Step() && s.Int(0) == windowStart ? s.Int(1) : 0;
        }
        Transaction t(*c, true);
        int64_t count = amount;
        {
            Statement s = c->Prepare("SELECT window, cnt FROM rate WHERE player_id = ?");
            s.Bind(1, key);
            if (s.Step() && s.Int(0) == windowStart) count = s.Int(1) + amount;
        }
        c->Prepare("INSERT OR REPLACE INTO rate(player_id, window, cnt) VALUES(?, ?, ?)")
            .Bind(1, key)
            .Bind(2, windowStart)
            .Bind(3, count)
            .Run();
        t.Commit();
        return count;
    }

    MaintenanceReport Maintain(int64_t now) override {
        MaintenanceReport report;
        Lease c(*this);
        {
            // The purge commits in its own block because a checkpoint cannot run while this
            // connection has a write transaction open.
            Transaction t(*c, true);
            c->Prepare("DELETE FROM token WHERE expires <= ?").Bind(1, now).Run();
            // sqlite3_changes reports the latest finished delete only, so it is read before the
            // next statement replaces the number.
            report.tokensPurged = sqlite3_changes(c->Handle());
            // A row that began more than the longest window ago cannot belong to a window still
            // running.
            c->Prepare("DELETE FROM rate WHERE window < ?").Bind(1, now - kLongestWindowMs).Run();
            report.countersPurged = sqlite3_changes(c->Handle());
            t.Commit();
        }
        // Copies the whole log into the database and cuts the log file to nothing. It waits (up
        // to the busy time-out) for readers still on old pages; a busy answer is tried next time.
        int logFrames = 0, copied = 0;
        int rc =
            sqlite3_wal_checkpoint_v2(c->Handle(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, &logFrames, &copied);
        report.checkpointed = rc == SQLITE_OK;
        // Busy and locked just leave `checkpointed` false. Other errors throw, but the purge above
        // is already committed and stays.
        if (rc != SQLITE_OK && rc != SQLITE_BUSY && rc != SQLITE_LOCKED) {
            throw std::runtime_error(std::string("sqlite checkpoint: ") + sqlite3_errmsg(c->Handle()));
        }
        return report;
    }

    // No value means the key is absent; a stored empty text comes back as an empty string. The
    // store keeps its own 'sequence' and 'nameKeys' entries in this table, so callers must not use
    // those two keys.
    std::optional<std::string> GetMeta(const std::string& key) override {
        Lease c(*this);
        Statement s = c->Prepare("SELECT value FROM meta WHERE key = ?");
        s.Bind(1, key);
        if (!s.Step()) return std::nullopt;
        return s.Text(0);
    }

    // The write lock is held from before the check, so when several callers race for one key,
    // exactly one gets true. The others get false and can read the winner's value with GetMeta.
    bool SetMetaIfAbsent(const std::string& key, const std::string& value) override {
        Lease c(*this);
        Transaction t(*c, true);
        {
            Statement s = c->Prepare("SELECT 1 FROM meta WHERE key = ?");
            s.Bind(1, key);
            if (s.Step()) return false;
        }
        c->Prepare("INSERT INTO meta(key, value) VALUES(?, ?)").Bind(1, key).Bind(2, value).Run();
        t.Commit();
        return true;
    }

    // Adds many accounts and their entries on one board in a single transaction; a duplicate id
    // makes the whole batch fail. Tree counts are collected in memory, so each bucket is written
    // once instead of seven times for every entry.
    void CreateSimulated(const std::vector<AccountRecord>& accounts, const std::string& board,
                         const std::vector<int32_t>& values) override {
        Lease c(*this);
        Transaction t(*c, true);
        // One block of numbers covers the batch. When there are fewer values than accounts, some
        // go unused, which does no harm because only their order matters.
        int64_t seq = NextSequence(*c, static_cast<int64_t>(accounts.size()));
        std::unordered_map<int64_t, int64_t> nodes;  // (level << 32 | prefix) -> added count
        for (size_t i = 0; i < accounts.size(); ++i) {
            AccountRecord a = accounts[i];
            a.simulated = true;
            Insert(*c, a);
            // Accounts beyond the end of `values` are created without a leaderboard entry.
            if (i >= values.size()) continue;
            int32_t value = values[i];
            c->Prepare("INSERT INTO stat(player_id, name, value, seq, sort_key) VALUES(?, ?, ?, ?, ?)")
                .Bind(1, a.id)
                .Bind(2, board)
                .Bind(3, value)
                .Bind(4, seq)
                .Bind(5, EntryKey(value, seq, a.id))
                .Run();
            ++seq;
            uint32_t d = DescendingValue(value);
            for (int level = 0; level < kLevels; ++level) {
                // The level sits above bit 32 and the prefix, at most 28 bits long, below it, so
                // the two cannot overlap: level 6 with prefix 7FFFFC1 packs to 607FFFFC1. The loop
                // below takes them apart again.
                nodes[(static_cast<int64_t>(level) << 32) | (d >> ShiftOf(level))] += 1;
            }
        }
        for (const auto& node : nodes) {
            UpsertNode(*c, board, static_cast<int>(node.first >> 32), node.first & 0xFFFFFFFFLL, node.second);
        }
        t.Commit();
    }

    std::vector<std::string> SimulatedIds() override {
        Lease c(*this);
        Statement s = c->Prepare("SELECT id FROM account WHERE simulated = 1 ORDER BY id");
        std::vector<std::string> out;
        while (s.Step()) out.push_back(s.Text(0));
        return out;
    }

    // Deletes the simulated accounts with everything stored under their ids, in one transaction,
    // and returns how many there were. The ids are gathered first, so no query is still walking
    // the account table while its rows go.
    int RemoveSimulated() override {
        Lease c(*this);
        Transaction t(*c, true);
        std::vector<std::string> ids;
        {
            Statement s = c->Prepare("SELECT id FROM account WHERE simulated = 1");
            while (s.Step()) ids.push_back(s.Text(0));
        }
        for (const std::string& id : ids) {
            std::vector<std::pair<std::string, int64_t>> stats;
            {
                Statement s = c->Prepare("SELECT name, value FROM stat WHERE player_id = ?");
                s.Bind(1, id);
                while (s.Step()) stats.emplace_back(s.Text(0), s.Int(1));
            }
            // Must come before the stat rows are deleted, because their values tell which buckets
            // to lower. Buckets may drop to 0 and stay in the table; Range filters those out.
            for (const auto& stat : stats)
                AddToTree(*c, stat.first, DescendingValue(static_cast<int32_t>(stat.second)), -1);
            c->Prepare("DELETE FROM stat WHERE player_id = ?").Bind(1, id).Run();
            c->Prepare("DELETE FROM user_data WHERE player_id = ?").Bind(1, id).Run();
            c->Prepare("DELETE FROM currency WHERE player_id = ?").Bind(1, id).Run();
            c->Prepare("DELETE FROM rate WHERE player_id = ?").Bind(1, id).Run();
            c->Prepare("DELETE FROM token WHERE player_id = ?").Bind(1, id).Run();
            c->Prepare("DELETE FROM account WHERE id = ?").Bind(1, id).Run();
        }
        t.Commit();
        return static_cast<int>(ids.size());
    }

private:
    // Hands out one pooled connection for the length of a call.
    class Lease {
    public:
        // Waits until a connection is idle or the pool may still grow. Idle ones are preferred,
        // the last returned first, as their statements are already compiled.
        explicit Lease(SqliteStore& store) : store_(store) {
            std::unique_lock<std::mutex> lock(store_.poolMutex_);
            store_.poolReady_.wait(
                lock, [&] { return !store_.idle_.empty() || store_.opened_ < store_.poolSize_; });
            if (!store_.idle_.empty()) {
                connection_ = std::move(store_.idle_.back());
                store_.idle_.pop_back();
            } else {
                // The slot is claimed under the lock, so other threads cannot push the pool past
                // its limit. The file is then opened without the lock, which lets leases be
                // returned meanwhile.
                ++store_.opened_;
                lock.unlock();
                try {
                    connection_ = std::make_unique<SqliteConnection>(store_.path_);
                } catch (...) {
                    // Gives the claimed slot back and wakes one waiter, who may now try to open a
                    // connection. Without this, each failed open would shrink the pool for good.
                    std::lock_guard<std::mutex> relock(store_.poolMutex_);
                    --store_.opened_;
                    store_.poolReady_.notify_one();
                    throw;
                }
            }
        }
        ~Lease() {
            std::lock_guard<std::mutex> lock(store_.poolMutex_);
            store_.idle_.push_back(std::move(connection_));
            store_.poolReady_.notify_one();
        }
        SqliteConnection& operator*() { return *connection_; }
        SqliteConnection* operator->() { return connection_.get(); }

    private:
        SqliteStore& store_;
        std::unique_ptr<SqliteConnection> connection_;
    };

    // Looks up one account by the chosen key. Empty text finds nothing, which suits fields that
    // are NULL when unset.
    static std::optional<AccountRecord> Find(SqliteConnection& c, AccountKey key, const std::string& value) {
        if (value.empty()) return std::nullopt;
        // Indexed by the numeric value of AccountKey, so the queries must stay in the order of
        // that enum.
        static const char* const kQueries[] = {
            "SELECT * FROM account WHERE id = ?",
            "SELECT * FROM account WHERE device_id = ?",
            "SELECT * FROM account WHERE username = ? COLLATE NOCASE",
            "SELECT * FROM account WHERE email = ? COLLATE NOCASE",
            // Real players by the name's key; a real player's name wins over a rival's of the same name.
            "SELECT * FROM account WHERE (name_key = ?2 AND simulated = 0) OR (display_name = ?1 AND "
            "simulated = 1) ORDER BY simulated, created LIMIT 1",
        };
        Statement s = c.Prepare(kQueries[static_cast<int>(key)]);
        s.Bind(1, value);
        // Only the display name query has a second parameter: real players are matched by key,
        // simulated ones by the exact name.
        if (key == AccountKey::DisplayName) s.Bind(2, DisplayNameKey(value));
        if (!s.Step()) return std::nullopt;
        AccountRecord a;
        // Column numbers follow the account table in kSchema. A new column belongs at the end,
        // since one in the middle would shift every field after it.
        a.id = s.Text(0);
        a.entityId = s.Text(1);
        a.created = s.Int(2);
        a.lastLogin = s.Int(3);
        a.deviceId = s.Text(4);
        a.username = s.Text(5);
        a.email = s.Text(6);
        a.passwordHash = s.Text(7);
        a.displayName = s.Text(8);
        a.avatarUrl = s.Text(9);
        a.contactEmail = s.Text(10);
        a.language = s.Text(11);
        a.origination = s.Text(12);
        a.profileVersion = static_cast<int32_t>(s.Int(13));
        a.dataVersion = static_cast<uint32_t>(s.Int(14));
        a.simulated = s.Int(15) != 0;
        return a;
    }

    // The rows of a board walk: player id, sort key, then the account's columns. The value is read
    // from the sort key, so the walk stays inside the board index and never visits the stat rows.
    static void ReadRows(Statement& s, int64_t position, int step, std::vector<BoardEntry>* out) {
        while (s.Step()) {
            BoardEntry e;
            e.playerId = s.Text(0);
            const char* key = s.Raw(1);
            e.value = ValueOfKeyText(key, static_cast<size_t>(s.Bytes(1)));
            e.position = static_cast<int32_t>(position);
            // The step is -1 for a walk up the board and +1 for a walk down, so the position
            // always follows the order in which rows arrive.
            position += step;
            e.displayName = s.Text(2);
            e.avatarUrl = s.Text(3);
            e.created = s.Int(4);
            e.lastLogin = s.Int(5);
            out->push_back(std::move(e));
        }
    }

    // Empty text means the player has no entry on this board; a real key has at least 24
    // characters.
    static std::string KeyOf(SqliteConnection& c, const std::string& board, const std::string& playerId) {
        Statement s = c.Prepare("SELECT sort_key FROM stat WHERE player_id = ? AND name = ?");
        s.Bind(1, playerId).Bind(2, board);
        return s.Step() ? s.Text(0) : std::string();
    }

    // Entries before `key`: the siblings to the left at each level of the count tree (one statement,
    // one index range per level), then the entries before it inside its own bucket.
    static int64_t Position(SqliteConnection& c, const std::string& board, const std::string& key) {
        // For the value 1000, d is 7FFFFC17. Level 0 adds buckets 0 to 6, level 1 adds 70 to 7E,
        // and so on down to level 6, which adds 7FFFFC0. That leaves only the entries in bucket
        // 7FFFFC1 to count one by one.
        uint32_t d = DescendingValue(ValueOfKey(key));
        int64_t before = 0;
        {
            Statement s = c.Prepare(
                // One index seek per level; an OR of the ranges would scan the whole tree instead.
                "SELECT COALESCE(SUM(cnt), 0) FROM ("
                "SELECT cnt FROM rank_node WHERE name = ?1 AND level = 0 AND prefix BETWEEN ?2 AND ?3 UNION "
                "ALL "
                "SELECT cnt FROM rank_node WHERE name = ?1 AND level = 1 AND prefix BETWEEN ?4 AND ?5 UNION "
                "ALL "
                "SELECT cnt FROM rank_node WHERE name = ?1 AND level = 2 AND prefix BETWEEN ?6 AND ?7 UNION "
                "ALL "
                "SELECT cnt FROM rank_node WHERE name = ?1 AND level = 3 AND prefix BETWEEN ?8 AND ?9 UNION "
                "ALL "
                "SELECT cnt FROM rank_node WHERE name = ?1 AND level = 4 AND prefix BETWEEN ?10 AND ?11 "
                "UNION ALL "
                "SELECT cnt FROM rank_node WHERE name = ?1 AND level = 5 AND prefix BETWEEN ?12 AND ?13 "
                "UNION ALL "
                "SELECT cnt FROM rank_node WHERE name = ?1 AND level = 6 AND prefix BETWEEN ?14 AND ?15)");
            s.Bind(1, board);
            for (int level = 0; level < kLevels; ++level) {
                int64_t prefix = d >> ShiftOf(level);
                // Clearing the low four bits gives the first child of the same parent, so buckets
                // already counted one level up are not counted twice. The pairs fill parameters 2
                // and 3 for level 0 up to 14 and 15 for level 6.
                s.Bind(2 + 2 * level, prefix & ~int64_t{15})
                    .Bind(3 + 2 * level, prefix - 1);  // empty when prefix ends in 0
            }
            s.Step();
            before = s.Int(0);
        }
        // Counts from the start of the player's bucket up to, but not including, the key itself.
        // Equal values still differ in sequence number, so no two entries share a position.
        Statement s =
            c.Prepare("SELECT COUNT(*) FROM stat WHERE name = ? AND sort_key >= ? AND sort_key < ?");
        s.Bind(1, board).Bind(2, Hex8(d & ~uint32_t{15})).Bind(3, key);
        s.Step();
        return before + s.Int(0);
    }

    // Names are compared by their key, among real players only.
    static bool NameTaken(SqliteConnection& c, const std::string& name, const std::string& exceptId) {
        // `exceptId` leaves out the account being named, which may already hold this key.
        Statement s =
            c.Prepare("SELECT 1 FROM account WHERE name_key = ? AND simulated = 0 AND id <> ? LIMIT 1");
        s.Bind(1, DisplayNameKey(name)).Bind(2, exceptId);
        return s.Step();
    }

    // Empty text here becomes NULL in the table, so simulated players and players without a name
    // stay out of the name index and never block a name.
    static std::string NameKeyOf(const std::string& name, bool simulated) {
        return simulated || name.empty() ? std::string() : DisplayNameKey(name);
    }

    // Fills the name keys of real players when the column is new or the keys were made by other
    // rules; names kept before keep their place even when two of them now share a key.
    static void BuildNameKeys(SqliteConnection& c) {
        // ALTER TABLE has no IF NOT EXISTS form, hence the check. The column must exist before the
        // index on it is made and before Insert names it.
        if (!HasColumn(c, "account", "name_key")) c.Exec("ALTER TABLE account ADD COLUMN name_key TEXT");
        c.Exec("CREATE INDEX IF NOT EXISTS account_name_key ON account(name_key) WHERE name_key IS NOT NULL");
        std::string version = DisplayNameKeyVersion();
        {
            Statement s = c.Prepare("SELECT value FROM meta WHERE key = 'nameKeys'");
            // The usual start ends here after one small read.
            if (s.Step() && s.Text(0) == version) return;
        }
        // The keys and their version are committed together, so a run cut short leaves the old
        // version behind and the next start does the work again.
        Transaction t(c, true);
        std::vector<std::pair<std::string, std::string>> names;
        {
            Statement s = c.Prepare(
                "SELECT id, display_name FROM account WHERE display_name IS NOT NULL AND simulated = 0");
            while (s.Step()) names.emplace_back(s.Text(0), s.Text(1));
        }
        for (const auto& [id, name] : names) {
            c.Prepare("UPDATE account SET name_key = ? WHERE id = ?")
                .Bind(1, DisplayNameKey(name))
                .Bind(2, id)
                .Run();
        }
        c.Prepare("INSERT OR REPLACE INTO meta(key, value) VALUES('nameKeys', ?)").Bind(1, version).Run();
        t.Commit();
    }

    // Runs inside the caller's transaction and throws if a unique index or the primary key
    // objects. Optional fields go in as NULL when empty, and the name key is derived here so that
    // no caller can forget it.
    static void Insert(SqliteConnection& c, const AccountRecord& a) {
        c.Prepare(
             "INSERT INTO account(id, entity_id, created, last_login, device_id, username, email, "
             "password_hash, "
             "display_name, avatar_url, contact_email, language, origination, profile_version, data_version, "
             "simulated, name_key) "
             "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
            .Bind(1, a.id)
            .Bind(2, a.entityId)
            .Bind(3, a.created)
            .Bind(4, a.lastLogin)
            .BindOrNull(5, a.deviceId)
            .BindOrNull(6, a.username)
            .BindOrNull(7, AsciiLower(a.email))
            .BindOrNull(8, a.passwordHash)
            .BindOrNull(9, a.displayName)
            .BindOrNull(10, a.avatarUrl)
            .BindOrNull(11, a.contactEmail)
            .BindOrNull(12, a.language)
            .BindOrNull(13, a.origination)
            .Bind(14, a.profileVersion)
            .Bind(15, static_cast<int64_t>(a.dataVersion))
            .Bind(16, a.simulated ? 1 : 0)
            .BindOrNull(17, NameKeyOf(a.displayName, a.simulated))
            .Run();
    }

    // `sql` must be a literal, because of the statement cache, and must take the value as its
    // first parameter and the id as its second.
    bool SetColumn(const char* sql, const std::string& id, const std::string& value) {
        Lease c(*this);
        Transaction t(*c, true);
        if (!Find(*c, AccountKey::Id, id)) return false;
        c->Prepare(sql).BindOrNull(1, value).Bind(2, id).Run();
        t.Commit();
        return true;
    }

    // Reserves `count` consecutive sequence numbers and returns the first.
    static int64_t NextSequence(SqliteConnection& c, int64_t count) {
        // The counter is kept as text and holds the next free number: with "41" stored, asking for
        // 3 returns 41 and stores "44". A new database starts at 1. Call it inside a write
        // transaction, otherwise two writers could read the same number.
        int64_t next = 1;
        {
            Statement s = c.Prepare("SELECT value FROM meta WHERE key = 'sequence'");
            if (s.Step()) next = std::stoll(s.Text(0));
        }
        c.Prepare("INSERT OR REPLACE INTO meta(key, value) VALUES('sequence', ?)")
            .Bind(1, std::to_string(next + count))
            .Run();
        return next;
    }

    // Adds delta to a bucket's count and creates the bucket on first use. In the conflict branch,
    // excluded.cnt is the delta that was to be inserted, which may be negative.
    static void UpsertNode(SqliteConnection& c, const std::string& board, int level, int64_t prefix,
                           int64_t delta) {
        c.Prepare(
             "INSERT INTO rank_node(name, level, prefix, cnt) VALUES(?, ?, ?, ?) "
             "ON CONFLICT(name, level, prefix) DO UPDATE SET cnt = cnt + excluded.cnt")
            .Bind(1, board)
            .Bind(2, level)
            .Bind(3, prefix)
            .Bind(4, delta)
            .Run();
    }

    // Changes the one bucket per level that holds d. Call it in the same transaction as the
    // matching change to the stat row.
    static void AddToTree(SqliteConnection& c, const std::string& board, uint32_t d, int64_t delta) {
        for (int level = 0; level < kLevels; ++level) UpsertNode(c, board, level, d >> ShiftOf(level), delta);
    }

    std::string path_;
    // Guards idle_ and opened_. It is held only while they are read or changed, not while a
    // connection is in use.
    std::mutex poolMutex_;
    std::condition_variable poolReady_;
    std::vector<std::unique_ptr<SqliteConnection>> idle_;
    // Connections in existence, idle or leased, plus any being opened right now; it never exceeds
    // poolSize_.
    unsigned opened_ = 0;
    unsigned poolSize_ = 4;
};

}  // namespace

// Creates the file if needed and does all set-up before returning. It throws when the database
// cannot be opened or prepared.
std::unique_ptr<Store> OpenSqliteStore(const std::string& path) {
    return std::make_unique<SqliteStore>(path);
}

}  // namespace backend
