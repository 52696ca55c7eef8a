#pragma once
// Copies of a SQLite preference store kept in a folder of their own, the newest few of them. A copy
// is taken through SQLite's backup interface (a consistent picture of the store, the write-ahead log
// included, while the store stays open) and passes SQLite's integrity check before it counts; a copy
// that fails it is deleted at once.
//
// Files are named NNNNNN-YYYYMMDD-HHMMSS-REASON.sqlite: a running number (the newest is the largest),
// the UTC time and why it was made (a word of lower-case letters, such as "start" or "import").

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class SqlitePreferenceStore;

struct StoreBackup {
    std::string path;
    int number = 0;
    std::string time;  // "2026-12-24 23:15:00 UTC"
    std::string reason;
};

class StoreBackups {
public:
    static constexpr int KeepDefault = 6;

    explicit StoreBackups(std::string folder, int keep = KeepDefault);

    const std::string& Folder() const { return folder_; }

    // A new checked copy of the store, then the oldest beyond the kept number are deleted. False with
    // the reason when the store is held in memory only or the copy cannot be made or fails its check.
    bool Make(SqlitePreferenceStore& store, std::string_view reason, std::string* error);
    // The same from a store file that no one has open (it may hold a write-ahead log beside it).
    bool MakeFromFile(const std::string& storePath, std::string_view reason, std::string* error);

    // The backups in the folder, newest first. Files of other names are not backups and are left alone.
    std::vector<StoreBackup> List() const;

    // Replaces the store file at storePath (which must not be open) by a copy of the backup, after
    // checking the backup once more. The store's write-ahead log and index go with the old file.
    static bool Restore(const StoreBackup& backup, const std::string& storePath, std::string* error);

    // Whether a database file passes SQLite's integrity check; the verdict in *why otherwise.
    static bool Check(const std::string& path, std::string* why);

private:
    std::string TemporaryPath() const;
    bool Finish(const std::string& temporary, std::string_view reason, std::string* error);
    std::string folder_;
    int keep_;
};

}  // namespace engine
