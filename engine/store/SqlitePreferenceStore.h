#pragma once
// The preference store kept in a SQLite file. Every write is its own transaction in WAL mode, so a
// process killed at any moment loses no write that returned and leaves a file that opens. The writes of
// a write group share one transaction instead, committed at the group's end. Reads come
// from an in-memory copy loaded at open; writes go to the file at once and then to the copy.
//
// A file that is not a database, fails its integrity check or has a table of another shape is moved
// aside (name + ".damaged-YYYYMMDD-HHMMSS"). In its place comes the newest backup that passes its
// check (StoreBackups, when a backup folder is given) or else a fresh store holding the entries the
// damaged file still gives, with one log line either way. A file that is missing while backups exist
// is restored the same way. If even a fresh file cannot be made, the store keeps working in memory
// only and says so once in the log.

#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/store/PreferenceStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

struct SqlitePreferenceStoreDesc {
    std::string dataDir;   // created when missing
    std::string fileName;  // "prefs.sqlite" when empty
    // Also survive power loss (an fsync per write). A killed process loses nothing either way.
    bool syncEveryWrite = false;
    // A debugging aid, off when empty: appends to this file one line per write as it is sent,
    // "w SEQ TYPE VALUE KEY" (TYPE as in the file, 0 for a deletion; VALUE the stored integer or the
    // text's bytes in hex, KEY in hex), and one line when the file holds it, "c SEQ" (every write up
    // to SEQ is in the file) or "x SEQ" (the writes up to SEQ not yet held never will be). A checker
    // compares a killed run's store with the last writes the log says were held.
    std::string writeLogPath;
    // The folder of the store's backups (StoreBackups); empty: none are used.
    std::string backupDir;
};

class SqlitePreferenceStore final : public PreferenceStore {
public:
    explicit SqlitePreferenceStore(SqlitePreferenceStoreDesc desc);
    ~SqlitePreferenceStore() override;
    SqlitePreferenceStore(const SqlitePreferenceStore&) = delete;
    SqlitePreferenceStore& operator=(const SqlitePreferenceStore&) = delete;

    int GetInt(std::string_view key, int defaultValue = 0) override;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) override;
    double GetDouble(std::string_view key, double defaultValue = 0.0) override;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) override;
    void SetInt(std::string_view key, int value) override;
    void SetFloat(std::string_view key, float value) override;
    void SetDouble(std::string_view key, double value) override;
    void SetString(std::string_view key, std::string_view value) override;
    bool HasKey(std::string_view key) override;
    void DeleteKey(std::string_view key) override;
    PrefType TypeOf(std::string_view key) override;
    std::vector<std::string> Keys() override;
    // Folds the write-ahead log back into the main file. Safe to call at any time.
    void Flush() override;
    void BeginWriteGroup() override;
    void EndWriteGroup() override;

    // The file in use, and whether writes reach it (false: memory only).
    const std::string& FilePath() const { return path_; }
    bool IsPersistent() const { return db_ != nullptr; }
    // Writes a consistent copy of the store, as it stands in the file, to a new file at path (a file
    // there is replaced). False with the reason when the store is held in memory only or the copy fails.
    bool CopyTo(const std::string& path, std::string* error);
    // Where a damaged file was moved at open, or empty.
    const std::string& MovedAsidePath() const { return movedAside_; }
    // The backup put in place of a damaged or missing file at open, or empty.
    const std::string& RestoredFrom() const { return restoredFrom_; }

private:
    using Value = std::variant<int, float, double, std::string>;
    struct Entry {
        Value value;
        bool persisted;  // the file holds this value; a repeated identical write can be skipped
    };

    // Damaged: the file's contents are at fault, so moving it aside helps. Unusable: the environment is
    // (another process holds the file, the disk is full, the folder is read-only); the file is left alone.
    enum class OpenResult { Ok, Damaged, Unusable };
    OpenResult OpenFile(std::string* reason);
    void CloseFile();
    int LoadAll();
    bool MoveAside(const std::string& reason);
    bool RestoreNewestBackup();
    int ReadRows(sqlite3* db, std::map<std::string, Entry, std::less<>>& into, int* ignored);
    std::map<std::string, Entry, std::less<>> Salvage();
    void Write(std::string_view key, const Value& value);
    void ReportWriteResult(int rc, const char* what);
    bool StepOnce(sqlite3_stmt* statement);
    void ForgetGroupWrites();
    void LogWrite(int type, std::string_view value, std::string_view key);
    void LogValue(const Value& value, std::string_view key);
    void LogOutcome(bool held);

    std::string path_;
    std::string movedAside_;
    std::string backupDir_;
    std::string restoredFrom_;
    bool syncEveryWrite_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
    int groupDepth_ = 0;
    bool groupOpen_ = false;  // the outermost group's transaction began and is still open
    // Entries written inside the open transaction: if it fails, the file does not hold them after all.
    std::vector<Entry*> groupEntries_;
    int writeLog_ = -1;  // the write log's descriptor, or -1
    unsigned long long writeSeq_ = 0;
    bool writeFailing_ = false;  // logs once per run of failures, not once per write
    std::map<std::string, Entry, std::less<>> cache_;
};

}  // namespace engine
