#include "engine/store/SqlitePreferenceStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <utility>

#include "engine/core/Log.h"
#include "engine/store/SqliteCopy.h"
#include "engine/store/StoreBackups.h"

namespace engine {

namespace {

// The value column holds an INTEGER for ints, the real number's bit pattern as an INTEGER for 32-bit and
// 64-bit reals (a REAL column would turn NaN into NULL) and a BLOB for texts, so any byte sequence comes
// back as written.
enum StoredType : int { kStoredInt = 1, kStoredFloat = 2, kStoredString = 3, kStoredDouble = 4 };

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)";
constexpr const char* kUpsert =
    "INSERT INTO prefs (key, type, value) VALUES (?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value";
constexpr const char* kDelete = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* kSelectAll = "SELECT key, type, value FROM prefs";
// IMMEDIATE takes the write lock at once, so a group never fails half way for want of it.
constexpr const char* kBegin = "BEGIN IMMEDIATE";
constexpr const char* kCommit = "COMMIT";
constexpr const char* kRollback = "ROLLBACK";

// A short wait for a lock held by another process; longer would stall the frame.
constexpr int kBusyTimeoutMs = 250;

std::uint32_t FloatBits(float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

float BitsToFloat(std::uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

std::int64_t DoubleBits(double d) {
    std::int64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return bits;
}

double BitsToDouble(std::int64_t bits) {
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

using StoredValue = std::variant<int, float, double, std::string>;

// Bit for bit, so a NaN equals itself and -0 differs from 0.
bool SameValue(const StoredValue& a, const StoredValue& b) {
    if (a.index() != b.index()) return false;
    if (const float* fa = std::get_if<float>(&a)) return FloatBits(*fa) == FloatBits(std::get<float>(b));
    if (const double* da = std::get_if<double>(&a)) return DoubleBits(*da) == DoubleBits(std::get<double>(b));
    return a == b;
}

// Failures that say nothing about the file's contents: moving the file aside would not help and might
// throw away a healthy store (another process holding it, a full disk, a read-only folder).
bool IsEnvironmentFailure(int rc) {
    switch (rc & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_CANTOPEN:
        case SQLITE_READONLY:
        case SQLITE_FULL:
        case SQLITE_PERM:
        case SQLITE_NOMEM:
        case SQLITE_AUTH:
            return true;
        default:
            return false;
    }
}

std::string Timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// A null pointer would bind SQL NULL; an empty key is still a key.
const char* KeyData(std::string_view key) {
    return key.data() ? key.data() : "";
}

bool Exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

}  // namespace

SqlitePreferenceStore::SqlitePreferenceStore(SqlitePreferenceStoreDesc desc)
    : backupDir_(desc.backupDir), syncEveryWrite_(desc.syncEveryWrite) {
    std::string fileName = desc.fileName.empty() ? std::string("prefs.sqlite") : desc.fileName;
    std::filesystem::path dir =
        desc.dataDir.empty() ? std::filesystem::path(".") : std::filesystem::path(desc.dataDir);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    path_ = (dir / fileName).string();

    if (!desc.writeLogPath.empty()) {
        writeLog_ = ::open(desc.writeLogPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (writeLog_ < 0) Log::Warning("preference store: cannot open the write log " + desc.writeLogPath);
    }

    // A store that is gone while its backups remain was lost, not never made: it comes back.
    if (!Exists(path_) && RestoreNewestBackup())
        Log::Warning("preference store: " + path_ + " was missing; restored the backup " + restoredFrom_);

    std::string reason;
    OpenResult result = OpenFile(&reason);
    if (result == OpenResult::Damaged) {
        // Read before the move: what the damaged file still gives, for a fresh store to start with.
        std::map<std::string, Entry, std::less<>> salvaged = Salvage();
        if (MoveAside(reason)) {
            const std::string damage = reason;
            const bool restored = RestoreNewestBackup();
            result = OpenFile(&reason);
            if (restored && result != OpenResult::Ok) {
                // Even the backup does not open here: a fresh store is better than none.
                std::error_code removeEc;
                std::filesystem::remove(path_, removeEc);
                restoredFrom_.clear();
                result = OpenFile(&reason);
            }
            std::size_t kept = 0;
            if (restoredFrom_.empty() && result == OpenResult::Ok && !salvaged.empty()) {
                BeginWriteGroup();
                for (const auto& [key, entry] : salvaged) Write(key, entry.value);
                EndWriteGroup();
                kept = salvaged.size();
            }
            std::string outcome = " and restored the backup " + restoredFrom_;
            if (restoredFrom_.empty())
                outcome = kept == 0 ? std::string(" and started a fresh store")
                                    : " and started a fresh store with the " + std::to_string(kept) +
                                          " entries still readable";
            Log::Warning("preference store: " + path_ + " was damaged (" + damage + "); moved it to " +
                         movedAside_ + outcome);
        }
    }
    if (result != OpenResult::Ok) {
        Log::Error("preference store: cannot use " + path_ + " (" + reason +
                   "); settings will not be saved this run");
    }
}

// The newest backup that passes its check replaces the (moved or missing) file; false when there is
// none.
bool SqlitePreferenceStore::RestoreNewestBackup() {
    if (backupDir_.empty()) return false;
    for (const StoreBackup& backup : StoreBackups(backupDir_).List()) {
        if (StoreBackups::Restore(backup, path_, nullptr)) {
            restoredFrom_ = backup.path;
            return true;
        }
    }
    return false;
}

SqlitePreferenceStore::~SqlitePreferenceStore() {
    CloseFile();
    if (writeLog_ >= 0) ::close(writeLog_);
}

void SqlitePreferenceStore::LogWrite(int type, std::string_view value, std::string_view key) {
    if (writeLog_ < 0) return;
    static const char kHex[] = "0123456789abcdef";
    std::string line = "w " + std::to_string(++writeSeq_) + " " + std::to_string(type) + " ";
    line.append(value);
    line += ' ';
    for (unsigned char c : key) {
        line += kHex[c >> 4];
        line += kHex[c & 15];
    }
    line += '\n';
    // One write(2) per line: the line reaches the file whole even if the process dies right after.
    [[maybe_unused]] ssize_t n = ::write(writeLog_, line.data(), line.size());
}

void SqlitePreferenceStore::LogValue(const Value& value, std::string_view key) {
    if (const int* i = std::get_if<int>(&value)) {
        LogWrite(kStoredInt, std::to_string(*i), key);
    } else if (const float* f = std::get_if<float>(&value)) {
        LogWrite(kStoredFloat, std::to_string(static_cast<std::int64_t>(FloatBits(*f))), key);
    } else if (const double* d = std::get_if<double>(&value)) {
        LogWrite(kStoredDouble, std::to_string(DoubleBits(*d)), key);
    } else {
        static const char kHex[] = "0123456789abcdef";
        std::string hex;
        for (unsigned char c : std::get<std::string>(value)) {
            hex += kHex[c >> 4];
            hex += kHex[c & 15];
        }
        LogWrite(kStoredString, hex.empty() ? "-" : hex, key);
    }
}

void SqlitePreferenceStore::LogOutcome(bool held) {
    if (writeLog_ < 0) return;
    std::string line = std::string(held ? "c " : "x ") + std::to_string(writeSeq_) + "\n";
    [[maybe_unused]] ssize_t n = ::write(writeLog_, line.data(), line.size());
}

SqlitePreferenceStore::OpenResult SqlitePreferenceStore::OpenFile(std::string* reason) {
    cache_.clear();
    auto fail = [&](int code, const std::string& what) {
        *reason = what;
        if (code != SQLITE_OK)
            *reason += std::string(": ") + (db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code));
        CloseFile();
        cache_.clear();
        return IsEnvironmentFailure(code) ? OpenResult::Unusable : OpenResult::Damaged;
    };
    int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "open");
    sqlite3_extended_result_codes(db_, 1);
    // Closing normally folds the log into the file; a file found damaged must be left exactly as it was.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);

    // The integrity check reads every page, so it also finds a file that is not a database at all.
    sqlite3_stmt* check = nullptr;
    rc = sqlite3_prepare_v2(db_, "PRAGMA integrity_check", -1, &check, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "integrity check");
    std::string verdict;
    rc = sqlite3_step(check);
    if (rc == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(check, 0);
        verdict = text ? reinterpret_cast<const char*>(text) : "";
    }
    sqlite3_finalize(check);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return fail(rc, "integrity check");
    if (verdict != "ok") return fail(SQLITE_OK, "integrity check: " + verdict);

    // Look at the table before anything writes to the file, so a file of another shape is moved aside
    // exactly as it was.
    sqlite3_stmt* columns = nullptr;
    rc = sqlite3_prepare_v2(db_, "SELECT name FROM pragma_table_info('prefs') ORDER BY cid", -1, &columns,
                            nullptr);
    if (rc != SQLITE_OK) return fail(rc, "table check");
    std::string shape;
    while ((rc = sqlite3_step(columns)) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(columns, 0);
        shape += text ? reinterpret_cast<const char*>(text) : "";
        shape += ' ';
    }
    sqlite3_finalize(columns);
    if (rc != SQLITE_DONE) return fail(rc, "table check");
    if (!shape.empty() && shape != "key type value ")
        return fail(SQLITE_OK, "table of another shape: " + shape);

    sqlite3_stmt* mode = nullptr;
    rc = sqlite3_prepare_v2(db_, "PRAGMA journal_mode=WAL", -1, &mode, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(mode);
    std::string journal;
    if (rc == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(mode, 0);
        journal = text ? reinterpret_cast<const char*>(text) : "";
    }
    sqlite3_finalize(mode);
    if (rc != SQLITE_ROW) return fail(rc, "journal mode");
    if (journal != "wal") Log::Warning("preference store: " + path_ + " runs in journal mode " + journal);

    const char* sync = syncEveryWrite_ ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL";
    rc = sqlite3_exec(db_, sync, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "synchronous");
    rc = sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "create table");
    rc = sqlite3_prepare_v3(db_, kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "prepare write");
    rc = sqlite3_prepare_v3(db_, kDelete, -1, SQLITE_PREPARE_PERSISTENT, &delete_, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "prepare delete");
    for (auto [sql, statement] : {std::pair{kBegin, &begin_}, {kCommit, &commit_}, {kRollback, &rollback_}}) {
        rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr);
        if (rc != SQLITE_OK) return fail(rc, "prepare transaction");
    }
    rc = LoadAll();
    if (rc != SQLITE_DONE) return fail(rc, "read");
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return OpenResult::Ok;
}

int SqlitePreferenceStore::LoadAll() {
    int ignored = 0;
    int rc = ReadRows(db_, cache_, &ignored);
    if (rc != SQLITE_DONE) return rc;
    if (ignored > 0) {
        char line[64];
        std::snprintf(line, sizeof line, ": %d entries of unknown form ignored", ignored);
        Log::Warning("preference store: " + path_ + line);
    }
    return SQLITE_DONE;
}

// Every row of the table in a form the store knows goes into `into` as it is read, so a read that
// fails half-way still leaves the rows before the failure.
int SqlitePreferenceStore::ReadRows(sqlite3* db, std::map<std::string, Entry, std::less<>>& into,
                                    int* ignored) {
    sqlite3_stmt* select = nullptr;
    int rc = sqlite3_prepare_v2(db, kSelectAll, -1, &select, nullptr);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
        const char* keyText = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
        std::string key(keyText ? keyText : "", static_cast<size_t>(sqlite3_column_bytes(select, 0)));
        int type = sqlite3_column_int(select, 1);
        int columnType = sqlite3_column_type(select, 2);
        sqlite3_int64 number = sqlite3_column_int64(select, 2);
        if (type == kStoredInt && columnType == SQLITE_INTEGER && number >= INT_MIN && number <= INT_MAX) {
            into[key] = Entry{static_cast<int>(number), true};
        } else if (type == kStoredFloat && columnType == SQLITE_INTEGER && number >= 0 &&
                   number <= UINT32_MAX) {
            into[key] = Entry{BitsToFloat(static_cast<std::uint32_t>(number)), true};
        } else if (type == kStoredDouble && columnType == SQLITE_INTEGER) {
            into[key] = Entry{BitsToDouble(number), true};
        } else if (type == kStoredString && (columnType == SQLITE_BLOB || columnType == SQLITE_TEXT)) {
            const void* bytes = sqlite3_column_blob(select, 2);
            size_t size = static_cast<size_t>(sqlite3_column_bytes(select, 2));
            into[key] = Entry{std::string(static_cast<const char*>(bytes ? bytes : ""), size), true};
        } else {
            ++*ignored;
        }
    }
    sqlite3_finalize(select);
    return rc;
}

// What a damaged file still gives: the rows the table yields before the first page it cannot read.
// The file is opened as it was found and left as it was (no checkpoint on close).
std::map<std::string, SqlitePreferenceStore::Entry, std::less<>> SqlitePreferenceStore::Salvage() {
    std::map<std::string, Entry, std::less<>> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        int ignored = 0;
        ReadRows(db, rows, &ignored);
    }
    if (db) sqlite3_close_v2(db);
    return rows;
}

void SqlitePreferenceStore::CloseFile() {
    sqlite3_finalize(upsert_);
    sqlite3_finalize(delete_);
    sqlite3_finalize(begin_);
    sqlite3_finalize(commit_);
    sqlite3_finalize(rollback_);
    upsert_ = delete_ = begin_ = commit_ = rollback_ = nullptr;
    groupOpen_ = false;
    groupEntries_.clear();
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

bool SqlitePreferenceStore::MoveAside(const std::string& reason) {
    std::string target = path_ + ".damaged-" + Timestamp();
    for (int n = 2; Exists(target) || Exists(target + "-wal"); ++n) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "-%d", n);
        target = path_ + ".damaged-" + Timestamp() + suffix;
    }
    std::error_code ec;
    std::filesystem::rename(path_, target, ec);
    if (ec) {
        Log::Error("preference store: " + path_ + " is damaged (" + reason +
                   ") and could not be moved aside: " + ec.message());
        return false;
    }
    // The write-ahead log belongs to the damaged file: replayed into a fresh one it would bring the damage
    // back. The shared-memory index is rebuilt from it, so it can go.
    std::error_code walEc;
    const std::string wal = path_ + "-wal";
    if (Exists(wal) && std::filesystem::file_size(wal, walEc) > 0 && !walEc)
        std::filesystem::rename(wal, target + "-wal", walEc);
    std::filesystem::remove(wal, walEc);
    std::filesystem::remove(path_ + "-shm", walEc);
    movedAside_ = target;
    return true;
}

int SqlitePreferenceStore::GetInt(std::string_view key, int defaultValue) {
    auto it = cache_.find(key);
    if (it == cache_.end()) return defaultValue;
    const int* v = std::get_if<int>(&it->second.value);
    return v ? *v : defaultValue;
}

float SqlitePreferenceStore::GetFloat(std::string_view key, float defaultValue) {
    auto it = cache_.find(key);
    if (it == cache_.end()) return defaultValue;
    if (const float* f = std::get_if<float>(&it->second.value)) return *f;
    if (const double* d = std::get_if<double>(&it->second.value)) return static_cast<float>(*d);
    return defaultValue;
}

double SqlitePreferenceStore::GetDouble(std::string_view key, double defaultValue) {
    auto it = cache_.find(key);
    if (it == cache_.end()) return defaultValue;
    if (const float* f = std::get_if<float>(&it->second.value)) return *f;
    if (const double* d = std::get_if<double>(&it->second.value)) return *d;
    return defaultValue;
}

std::string SqlitePreferenceStore::GetString(std::string_view key, std::string_view defaultValue) {
    auto it = cache_.find(key);
    if (it == cache_.end()) return std::string(defaultValue);
    const std::string* v = std::get_if<std::string>(&it->second.value);
    return v ? *v : std::string(defaultValue);
}

void SqlitePreferenceStore::SetInt(std::string_view key, int value) {
    Write(key, Value(value));
}
void SqlitePreferenceStore::SetFloat(std::string_view key, float value) {
    Write(key, Value(value));
}
void SqlitePreferenceStore::SetDouble(std::string_view key, double value) {
    Write(key, Value(value));
}
void SqlitePreferenceStore::SetString(std::string_view key, std::string_view value) {
    Write(key, Value(std::string(value)));
}

void SqlitePreferenceStore::Write(std::string_view key, const Value& value) {
    auto it = cache_.find(key);
    // Games write the same value often (every frame, on every change of a display); skip the file then.
    if (it != cache_.end() && it->second.persisted && SameValue(it->second.value, value)) return;
    bool persisted = false;
    if (db_) {
        sqlite3_bind_text(upsert_, 1, KeyData(key), static_cast<int>(key.size()), SQLITE_STATIC);
        if (const int* i = std::get_if<int>(&value)) {
            sqlite3_bind_int(upsert_, 2, kStoredInt);
            sqlite3_bind_int64(upsert_, 3, *i);
        } else if (const float* f = std::get_if<float>(&value)) {
            sqlite3_bind_int(upsert_, 2, kStoredFloat);
            sqlite3_bind_int64(upsert_, 3, static_cast<sqlite3_int64>(FloatBits(*f)));
        } else if (const double* d = std::get_if<double>(&value)) {
            sqlite3_bind_int(upsert_, 2, kStoredDouble);
            sqlite3_bind_int64(upsert_, 3, DoubleBits(*d));
        } else {
            const std::string& s = std::get<std::string>(value);
            sqlite3_bind_int(upsert_, 2, kStoredString);
            sqlite3_bind_blob(upsert_, 3, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
        }
        if (writeLog_ >= 0) LogValue(value, key);
        int rc = sqlite3_step(upsert_);
        sqlite3_reset(upsert_);
        sqlite3_clear_bindings(upsert_);
        persisted = rc == SQLITE_DONE;
        ReportWriteResult(rc, "write");
        // A failed statement may have ended the group's transaction: what it held is not in the file.
        if (groupOpen_ && sqlite3_get_autocommit(db_)) ForgetGroupWrites();
        if (!groupOpen_) LogOutcome(persisted);
    }
    if (it != cache_.end()) {
        it->second.value = value;
        it->second.persisted = persisted;
    } else {
        it = cache_.emplace(std::string(key), Entry{value, persisted}).first;
    }
    if (groupOpen_ && persisted) groupEntries_.push_back(&it->second);
}

bool SqlitePreferenceStore::StepOnce(sqlite3_stmt* statement) {
    int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    return rc == SQLITE_DONE;
}

void SqlitePreferenceStore::ForgetGroupWrites() {
    for (Entry* entry : groupEntries_) entry->persisted = false;
    groupEntries_.clear();
    groupOpen_ = false;
}

void SqlitePreferenceStore::BeginWriteGroup() {
    if (groupDepth_++ > 0 || !db_) return;
    // Without the transaction each write still commits on its own: nothing returned is lost, only the
    // all-or-none of the group.
    groupOpen_ = StepOnce(begin_);
    if (!groupOpen_) ReportWriteResult(sqlite3_errcode(db_), "begin a group of writes");
}

void SqlitePreferenceStore::EndWriteGroup() {
    if (groupDepth_ == 0 || --groupDepth_ > 0 || !groupOpen_) return;
    if (StepOnce(commit_)) {
        groupEntries_.clear();
        groupOpen_ = false;
        LogOutcome(true);
        return;
    }
    int rc = sqlite3_errcode(db_);
    if (!sqlite3_get_autocommit(db_)) StepOnce(rollback_);
    ForgetGroupWrites();
    LogOutcome(false);
    ReportWriteResult(rc == SQLITE_DONE ? SQLITE_ERROR : rc, "commit");
}

void SqlitePreferenceStore::ReportWriteResult(int rc, const char* what) {
    if (rc == SQLITE_DONE) {
        if (writeFailing_) Log::Info("preference store: writes to " + path_ + " work again");
        writeFailing_ = false;
        return;
    }
    if (writeFailing_) return;
    writeFailing_ = true;
    Log::Error(std::string("preference store: ") + what + " to " + path_ + " failed (" + sqlite3_errmsg(db_) +
               "); the value is kept for this run only");
}

bool SqlitePreferenceStore::HasKey(std::string_view key) {
    return cache_.find(key) != cache_.end();
}

void SqlitePreferenceStore::DeleteKey(std::string_view key) {
    auto it = cache_.find(key);
    if (it == cache_.end()) return;
    if (groupOpen_) std::erase(groupEntries_, &it->second);
    if (db_) {
        sqlite3_bind_text(delete_, 1, KeyData(key), static_cast<int>(key.size()), SQLITE_STATIC);
        LogWrite(0, "-", key);
        int rc = sqlite3_step(delete_);
        sqlite3_reset(delete_);
        sqlite3_clear_bindings(delete_);
        ReportWriteResult(rc, "delete");
        if (!groupOpen_) LogOutcome(rc == SQLITE_DONE);
    }
    cache_.erase(it);
}

PrefType SqlitePreferenceStore::TypeOf(std::string_view key) {
    auto it = cache_.find(key);
    if (it == cache_.end()) return PrefType::None;
    switch (it->second.value.index()) {
        case 0:
            return PrefType::Int;
        case 1:
        case 2:
            return PrefType::Float;
        default:
            return PrefType::String;
    }
}

std::vector<std::string> SqlitePreferenceStore::Keys() {
    std::vector<std::string> keys;
    keys.reserve(cache_.size());
    for (const auto& entry : cache_) keys.push_back(entry.first);
    return keys;
}

bool SqlitePreferenceStore::CopyTo(const std::string& path, std::string* error) {
    if (!db_) {
        if (error) *error = "the store is held in memory only";
        return false;
    }
    return CopySqliteDatabase(db_, path, false, error);
}

void SqlitePreferenceStore::Flush() {
    if (db_) sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

}  // namespace engine
