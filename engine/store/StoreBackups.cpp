/*
 * Makes, lists and restores checked copies of a SQLite store. A new copy is written under a
 * temporary name in the backup folder, passes the integrity check, is renamed to its numbered
 * name, and then the surplus old ones are deleted. No index is kept: numbering, order and trimming
 * all come from parsing the file names in the folder again. Restoring checks the backup, copies it
 * to a file beside the store and then swaps that in, using the same SQLite copy routine.
 */
#include "engine/store/StoreBackups.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "engine/store/SqliteCopy.h"
#include "engine/store/SqlitePreferenceStore.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

void SetError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

// "NNNNNN-YYYYMMDD-HHMMSS-REASON.sqlite"
bool ParseName(const std::string& name, StoreBackup& out) {
    constexpr std::string_view kExtension = ".sqlite";
    // The shortest valid name is 31 characters, which keeps the fixed positions read below in
    // range. For example "000007-20261224-231500-start.sqlite" has 35, so the reason is 35 - 23 -
    // 7 = 5 characters long.
    if (name.size() < 6 + 1 + 8 + 1 + 6 + 1 + 1 + kExtension.size()) return false;
    if (name.compare(name.size() - kExtension.size(), kExtension.size(), kExtension) != 0) return false;
    auto digits = [&](std::size_t at, std::size_t count) {
        for (std::size_t i = at; i < at + count; ++i)
            if (name[i] < '0' || name[i] > '9') return false;
        return true;
    };
    if (!digits(0, 6) || name[6] != '-' || !digits(7, 8) || name[15] != '-' || !digits(16, 6) ||
        name[22] != '-')
        return false;
    std::string reason = name.substr(23, name.size() - 23 - kExtension.size());
    if (reason.empty() || reason.find_first_not_of("abcdefghijklmnopqrstuvwxyz") != std::string::npos)
        return false;
    out.number = std::atoi(name.substr(0, 6).c_str());
    out.time = name.substr(7, 4) + "-" + name.substr(11, 2) + "-" + name.substr(13, 2) + " " +
               name.substr(16, 2) + ":" + name.substr(18, 2) + ":" + name.substr(20, 2) + " UTC";
    out.reason = reason;
    return true;
}

std::string UtcStamp() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
    return text;
}

// Errors are ignored because a missing companion is the normal case. The companions must go too:
// SQLite could take a log or journal left behind as belonging to the next database of that name.
void RemoveWithCompanions(const std::string& path) {
    std::error_code ec;
    fs::remove(path, ec);
    fs::remove(path + "-wal", ec);
    fs::remove(path + "-shm", ec);
    fs::remove(path + "-journal", ec);
}

}  // namespace

// The caller keeps ownership of the source handle; only the target handle is closed here. On
// success the result is a single file without companions, so callers can move it with one rename.
// On failure nothing is left at the target path.
bool CopySqliteDatabase(sqlite3* from, const std::string& toPath, bool synced, std::string* error) {
    RemoveWithCompanions(toPath);
    sqlite3* to = nullptr;
    int rc = sqlite3_open_v2(toPath.c_str(), &to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // A backup copies without syncs, which are most of the time a copy takes: one lost to a power cut
    // fails its check the next time it is needed and is passed over.
    if (rc == SQLITE_OK && !synced)
        rc = sqlite3_exec(to, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
        if (!backup) {
            rc = sqlite3_errcode(to);
        } else {
            // A count of -1 copies all pages in one call, so success is SQLITE_DONE rather than
            // SQLITE_OK. There is no retry: a busy or locked result fails the copy.
            rc = sqlite3_backup_step(backup, -1);
            sqlite3_backup_finish(backup);
            rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
        }
        // The copy keeps the source's journal mode in its header; a plain file is easier to carry.
        if (rc == SQLITE_OK) rc = sqlite3_exec(to, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK)
        SetError(error, std::string("cannot copy the store to ") + toPath + ": " + sqlite3_errstr(rc));
    sqlite3_close_v2(to);
    if (rc != SQLITE_OK) RemoveWithCompanions(toPath);
    return rc == SQLITE_OK;
}

// A copy under way has a name of its own per process, so that the game and a command run beside it
// never write the same file.
std::string StoreBackups::TemporaryPath() const {
    return (fs::path(folder_) / ("incoming-" + std::to_string(::getpid()) + ".tmp")).string();
}

StoreBackups::StoreBackups(std::string folder, int keep) : folder_(std::move(folder)), keep_(keep) {}

// SQLite answers the check with the single row "ok" or with rows describing problems, so the first
// row decides. A failure to open or query the file becomes the verdict text as well, and so counts
// as a failed check.
bool StoreBackups::Check(const std::string& path, std::string* why) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    std::string verdict;
    if (rc == SQLITE_OK) {
        sqlite3_stmt* check = nullptr;
        rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr);
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(check);
            if (rc == SQLITE_ROW) {
                const unsigned char* text = sqlite3_column_text(check, 0);
                verdict = text ? reinterpret_cast<const char*>(text) : "";
                rc = SQLITE_OK;
            }
        }
        sqlite3_finalize(check);
    }
    if (rc != SQLITE_OK) verdict = sqlite3_errstr(rc);
    sqlite3_close_v2(db);
    if (verdict == "ok") return true;
    if (why) *why = "integrity check: " + verdict;
    return false;
}

// Takes over the temporary file: it ends up either renamed or deleted. The reason must be one or
// more lower-case letters, otherwise List does not recognise the file and it is never trimmed.
bool StoreBackups::Finish(const std::string& temporary, std::string_view reason, std::string* error) {
    std::string why;
    if (!Check(temporary, &why)) {
        RemoveWithCompanions(temporary);
        SetError(error, "the copy of the store failed its " + why);
        return false;
    }
    std::vector<StoreBackup> existing = List();
    // The list is newest first, so the front holds the largest number: after 7 comes 8, written
    // "000008-". The cap keeps the number at the six digits ParseName expects.
    const int number = existing.empty() ? 1 : std::min(existing.front().number + 1, 999999);
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "%06d-", number);
    const std::string target =
        (fs::path(folder_) / (prefix + UtcStamp() + "-" + std::string(reason) + ".sqlite")).string();
    std::error_code ec;
    // Both names are in the same folder, and the file gets a backup name only after its check, so
    // List never offers a half-written copy.
    fs::rename(temporary, target, ec);
    if (ec) {
        RemoveWithCompanions(temporary);
        SetError(error, "cannot keep the backup " + target + ": " + ec.message());
        return false;
    }
    // Listed again to count the new backup. With 6 to keep and 7 present, only index 6, the
    // oldest, is deleted.
    existing = List();
    for (std::size_t i = static_cast<std::size_t>(keep_); i < existing.size(); ++i)
        RemoveWithCompanions(existing[i].path);
    return true;
}

bool StoreBackups::Make(SqlitePreferenceStore& store, std::string_view reason, std::string* error) {
    std::error_code ec;
    fs::create_directories(folder_, ec);
    const std::string temporary = TemporaryPath();
    if (!store.CopyTo(temporary, error)) return false;
    return Finish(temporary, reason, error);
}

bool StoreBackups::MakeFromFile(const std::string& storePath, std::string_view reason, std::string* error) {
    std::error_code ec;
    fs::create_directories(folder_, ec);
    const std::string temporary = TemporaryPath();
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(storePath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    // The copy is skipped when the open failed, and that error is reported instead. The source
    // handle is closed on every path, before the copy is checked.
    bool ok = rc == SQLITE_OK && CopySqliteDatabase(db, temporary, false, error);
    if (rc != SQLITE_OK) SetError(error, "cannot open " + storePath + ": " + sqlite3_errstr(rc));
    sqlite3_close_v2(db);
    return ok && Finish(temporary, reason, error);
}

// A folder that is missing or cannot be read gives an empty list. Copies under way are passed over
// because their names do not parse.
std::vector<StoreBackup> StoreBackups::List() const {
    std::vector<StoreBackup> out;
    std::error_code ec;
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        StoreBackup backup;
        if (!it->is_regular_file(ec) || !ParseName(it->path().filename().string(), backup)) continue;
        backup.path = it->path().string();
        out.push_back(std::move(backup));
    }
    // Sorted by running number, not by time, so a clock that was set back does not change which
    // backup is newest.
    std::sort(out.begin(), out.end(),
              [](const StoreBackup& a, const StoreBackup& b) { return a.number > b.number; });
    return out;
}

bool StoreBackups::Restore(const StoreBackup& backup, const std::string& storePath, std::string* error) {
    std::string why;
    if (!Check(backup.path, &why)) {
        SetError(error, "the backup " + backup.path + " failed its " + why);
        return false;
    }
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(backup.path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    bool ok = rc == SQLITE_OK;
    if (!ok) SetError(error, "cannot open " + backup.path + ": " + sqlite3_errstr(rc));
    // Into a file beside the store first, so that a failed copy leaves the store as it was.
    const std::string temporary = storePath + ".restoring";
    // Synced, unlike a backup, because the old store is deleted as soon as this copy succeeds.
    ok = ok && CopySqliteDatabase(db, temporary, true, error);
    sqlite3_close_v2(db);
    if (!ok) return false;
    // The old log has to be gone before the new file takes the name, or SQLite could try to apply
    // it to the restored data.
    RemoveWithCompanions(storePath);
    std::error_code ec;
    fs::rename(temporary, storePath, ec);
    if (ec) {
        SetError(error, "cannot put the backup in place of " + storePath + ": " + ec.message());
        return false;
    }
    return true;
}

}  // namespace engine
