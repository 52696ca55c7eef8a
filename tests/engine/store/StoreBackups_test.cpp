// Checked copies of the store: the newest few kept, and the newest sound one put back when the
// store is lost or damaged.
#include "engine/store/StoreBackups.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/store/SqlitePreferenceStore.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Each test gets a scratch folder of its own and collects every log line, at whatever level, so a
// test can check both what the store did and how many lines it logged about it.
class StoreBackupsTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/quorbital-backups-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        previous = Log::SetSink([this](LogLevel, std::string_view line) { lines.emplace_back(line); });
    }
    void TearDown() override {
        // The sink installed in SetUp writes into this fixture's lines, so the previous one must
        // be back before the fixture is destroyed.
        Log::SetSink(std::move(previous));
        fs::remove_all(dir);
    }
    std::unique_ptr<SqlitePreferenceStore> Open() {
        return std::make_unique<SqlitePreferenceStore>(
            SqlitePreferenceStoreDesc{.dataDir = dir.string(), .backupDir = (dir / "backups").string()});
    }
    fs::path dir;
    std::vector<std::string> lines;
    Log::Sink previous;
};

// Backup n holds coins = n. Five are made with a limit of 3, so 5, 4 and 3 remain, listed newest
// first. With number 5 overwritten, the reopened store must read 4.
TEST_F(StoreBackupsTest, TheNewestSoundBackupReplacesADamagedStore) {
    StoreBackups backups((dir / "backups").string(), 3);
    {
        auto store = Open();
        for (int coins = 1; coins <= 5; ++coins) {
            store->SetInt("coins", coins);
            std::string error;
            ASSERT_TRUE(backups.Make(*store, "play", &error)) << error;
        }
        // This value is written after the last backup, so it is in none of them: reading 4 later
        // shows that the data came from a copy.
        store->SetInt("coins", 6);
    }
    std::vector<StoreBackup> kept = backups.List();
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[0].number, 5);
    EXPECT_EQ(kept[2].number, 3);
    EXPECT_EQ(kept[0].reason, "play");

    // The newest copy is damaged too: the one before it comes back.
    std::ofstream(kept[0].path, std::ios::binary | std::ios::trunc) << std::string(4096, 'x');
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // the store opens it.
    std::ofstream(dir / "prefs.sqlite", std::ios::binary | std::ios::trunc) << std::string(4096, 'y');
    fs::remove(dir / "prefs.sqlite-wal");
    // Only what reopening logs may count towards the single line expected below.
    lines.clear();
    auto store = Open();
    EXPECT_EQ(store->GetInt("coins"), 4);
    EXPECT_EQ(store->RestoredFrom(), kept[1].path);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("restored the backup " + kept[1].path), std::string::npos) << lines[0];
    EXPECT_FALSE(store->MovedAsidePath().empty());
}

// One file is named like a backup but holds no database, the other is not named like one. The
// first must be tried and rejected without being reported as restored.
TEST_F(StoreBackupsTest, WithoutASoundBackupAFreshStoreStarts) {
    fs::create_directories(dir / "backups");
    std::ofstream(dir / "backups" / "000001-20261224-230000-start.sqlite") << "not a database";
    std::ofstream(dir / "backups" / "notes.txt") << "not a backup";
    std::ofstream(dir / "prefs.sqlite", std::ios::binary) << std::string(4096, 'y');
    auto store = Open();
    EXPECT_TRUE(store->IsPersistent());
    EXPECT_TRUE(store->Keys().empty());
    EXPECT_TRUE(store->RestoredFrom().empty());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("started a fresh store"), std::string::npos) << lines[0];
    // The unsound file still counts here: List goes by the file name and does not check the
    // contents.
    EXPECT_EQ(StoreBackups((dir / "backups").string()).List().size(), 1u) << "notes.txt is no backup";
}

}  // namespace
}  // namespace engine
