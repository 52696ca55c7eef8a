/*
 * Three one-shot commands share one data directory: export reads the store into a text, import
 * replaces its contents from such a text, and restore puts a backup in its place. Import and
 * restore both hold an exclusive file lock while they change anything, and both try to copy the
 * current contents into the backup folder first. Every check that can fail comes before the change
 * it guards, so the early returns leave the stored record as it was. Results go to standard output
 * and reasons to standard error, with 0 or 1 as the exit code.
 */
#include "app/SaveCommands.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/GameSession.h"
#include "engine/store/DataDirectory.h"
#include "engine/store/SqlitePreferenceStore.h"
#include "engine/store/StoreBackups.h"
#include "game/core/SaveRecord.h"

namespace quorbital {

namespace {

// An export text is a few kilobytes; anything far larger is not one.
constexpr std::size_t kImportTextMax = 64u << 20;

std::string DataDirOf(const Options& options) {
    return engine::ResolveDataDirectory(options.dataDir, AppName);
}

// Fills text with the whole input. On failure it sets error and returns false, and text may then
// hold a partial read.
bool ReadText(const std::string& path, std::string& text, std::string& error) {
    std::istream* in = &std::cin;
    std::ifstream file;
    if (path != "-") {
        file.open(path, std::ios::binary);
        if (!file) {
            error = "cannot read " + path;
            return false;
        }
        in = &file;
    }
    text.clear();
    char buffer[65536];
    // The last block is usually short, which makes read() fail although bytes arrived, so gcount()
    // decides whether to go on. A 70000-byte input gives 65536 bytes, then 4464 with a failed
    // read, then 0, which ends the loop.
    while (in->read(buffer, sizeof buffer) || in->gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(in->gcount()));
        // Checked after each block, so memory use stays within one buffer of the limit even when
        // standard input never ends. A text of exactly 67108864 bytes still passes.
        if (text.size() > kImportTextMax) {
            error = path + " is larger than 64 MB: it is not a save";
            return false;
        }
    }
    return true;
}

// Holds the data directory's running lock exclusively for its lifetime: no game runs on the folder
// meanwhile (one that starts anyway finds the store as the command leaves it).
class ExclusiveUse {
public:
    // The folder is created first because open() can't make a lock file in a missing one. LOCK_NB
    // makes a lock held elsewhere show at once as Held() == false instead of waiting for it to be
    // released.
    explicit ExclusiveUse(const std::string& dataDir) {
        std::error_code ec;
        std::filesystem::create_directories(dataDir, ec);
        fd_ = ::open(RunningLockPath(dataDir).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        held_ = fd_ < 0 || ::flock(fd_, LOCK_EX | LOCK_NB) == 0;  // no lock file at all: nothing to respect
    }
    // Closing the descriptor releases the lock; the lock file itself stays on disk.
    ~ExclusiveUse() {
        if (fd_ >= 0) ::close(fd_);
    }
    // A copy would close the same descriptor twice and drop the lock while the other object still
    // reports it as held.
    ExclusiveUse(const ExclusiveUse&) = delete;
    ExclusiveUse& operator=(const ExclusiveUse&) = delete;
    bool Held() const { return held_; }

private:
    int fd_ = -1;
    bool held_ = false;
};

engine::SqlitePreferenceStoreDesc StoreDesc(const std::string& dataDir) {
    engine::SqlitePreferenceStoreDesc desc;
    desc.dataDir = dataDir;
    desc.backupDir = BackupFolder(dataDir);
    return desc;
}

}  // namespace

// Takes no ExclusiveUse, unlike the other two commands.
int RunExport(const Options& options) {
    const std::string dataDir = DataDirOf(options);
    engine::SqlitePreferenceStore store(StoreDesc(dataDir));
    std::vector<std::string> leftOut;
    const std::string text = game::SaveRecord::Export(store, &leftOut) + "\n";
    for (const std::string& line : leftOut)
        std::fprintf(stderr, "quorbital: left out of the export: %s\n", line.c_str());
    // Returns before the summary line, so standard output carries the export text alone and can be
    // piped into an import.
    if (options.exportPath == "-") {
        std::fputs(text.c_str(), stdout);
        return 0;
    }
    // Written beside the file and then moved over it, so an interrupted export leaves no half text.
    const std::string temporary = options.exportPath + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        // Flushing here brings out a write error, such as a full disk, while the old export file
        // is still untouched.
        if (!out.flush()) {
            std::fprintf(stderr, "quorbital: cannot write %s\n", options.exportPath.c_str());
            std::remove(temporary.c_str());
            return 1;
        }
    }
    if (std::rename(temporary.c_str(), options.exportPath.c_str()) != 0) {
        std::fprintf(stderr, "quorbital: cannot write %s\n", options.exportPath.c_str());
        std::remove(temporary.c_str());
        return 1;
    }
    std::printf("Exported %zu keys of %s to %s\n", store.Keys().size() - leftOut.size(),
                store.FilePath().c_str(), options.exportPath.c_str());
    return 0;
}

int RunImport(const Options& options) {
    std::string text, error;
    nlohmann::json record;
    // The text is read and checked in full before the data directory is even resolved. The second
    // call runs only if the first succeeds, so error holds the reason of whichever failed.
    if (!ReadText(options.importPath, text, error) || !game::SaveRecord::Read(text, record, error)) {
        std::fprintf(stderr, "quorbital: cannot import %s: %s; nothing was changed\n",
                     options.importPath.c_str(), error.c_str());
        return 1;
    }
    const std::string dataDir = DataDirOf(options);
    // Declared before the store, so it is destroyed after it: the lock covers the backup, the
    // import and the closing of the store.
    ExclusiveUse use(dataDir);
    if (!use.Held()) {
        std::fprintf(stderr,
                     "quorbital: cannot import %s: the game is running on %s; close it first. Nothing was "
                     "changed\n",
                     options.importPath.c_str(), dataDir.c_str());
        return 1;
    }
    engine::SqlitePreferenceStore store(StoreDesc(dataDir));
    if (!store.IsPersistent()) {
        std::fprintf(stderr,
                     "quorbital: cannot import %s: the store %s cannot be written; nothing was changed\n",
                     options.importPath.c_str(), store.FilePath().c_str());
        return 1;
    }
    std::string kept = "the store was empty";
    if (!store.Keys().empty()) {
        engine::StoreBackups backups(BackupFolder(dataDir));
        if (!backups.Make(store, "import", &error)) {
            std::fprintf(stderr,
                         "quorbital: cannot import %s: the store could not be backed up first (%s); nothing "
                         "was changed\n",
                         options.importPath.c_str(), error.c_str());
            return 1;
        }
        // The list is newest first, so its front is the backup just made, the one --restore 1
        // would choose.
        kept = "the store as it stood is backup 1 (" + backups.List().front().path + ")";
    }
    game::SaveRecord::Apply(record, store);
    std::printf("Imported %zu keys from %s into %s; %s\n", record.size(), options.importPath.c_str(),
                store.FilePath().c_str(), kept.c_str());
    return 0;
}

int RunRestore(const Options& options) {
    const std::string dataDir = DataDirOf(options);
    engine::StoreBackups backups(BackupFolder(dataDir));
    std::vector<engine::StoreBackup> list = backups.List();
    if (options.restoreNumber == 0) {
        if (list.empty()) {
            std::printf("No backups of the store in %s\n", backups.Folder().c_str());
            return 0;
        }
        std::printf("Backups of the store in %s, newest first (restore one with --restore N):\n",
                    backups.Folder().c_str());
        for (std::size_t i = 0; i < list.size(); ++i)
            std::printf("  %zu  %s  %s\n", i + 1, list[i].time.c_str(), list[i].reason.c_str());
        return 0;
    }
    // With no backups, even --restore 1 ends here, since 1 > 0.
    if (options.restoreNumber > static_cast<int>(list.size())) {
        std::fprintf(stderr, "quorbital: there is no backup %d (%zu backups; --restore lists them)\n",
                     options.restoreNumber, list.size());
        return 1;
    }
    // Taken from the list read before the backup below is made, because that one becomes number 1
    // and shifts the rest. For --restore 2 this is list[1], whatever the numbering is afterwards.
    const engine::StoreBackup chosen = list[static_cast<std::size_t>(options.restoreNumber - 1)];
    ExclusiveUse use(dataDir);
    if (!use.Held()) {
        std::fprintf(stderr,
                     "quorbital: cannot restore: the game is running on %s; close it first. Nothing was "
                     "changed\n",
                     dataDir.c_str());
        return 1;
    }
    std::string error;
    std::string storePath;
    {
        // The store as it stands becomes a backup of its own, so that a restore can be undone.
        engine::SqlitePreferenceStore store(StoreDesc(dataDir));
        // Copied out because the path is needed after this block, whose end closes the store
        // before its file is replaced.
        storePath = store.FilePath();
        // An empty store, or one that is not persistent, is not backed up and does not stop the
        // restore. Only a failed backup does.
        if (store.IsPersistent() && !store.Keys().empty() && !backups.Make(store, "restore", &error)) {
            std::fprintf(stderr,
                         "quorbital: cannot restore: the store could not be backed up first (%s); nothing "
                         "was changed\n",
                         error.c_str());
            return 1;
        }
    }
    if (!engine::StoreBackups::Restore(chosen, storePath, &error)) {
        std::fprintf(stderr, "quorbital: cannot restore: %s\n", error.c_str());
        return 1;
    }
    std::printf("Restored the backup of %s (%s) into %s\n", chosen.time.c_str(), chosen.reason.c_str(),
                storePath.c_str());
    return 0;
}

}  // namespace quorbital
