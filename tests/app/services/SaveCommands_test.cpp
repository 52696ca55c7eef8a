// The save commands on real data directories: an export carried to another installation gives the
// same game, a damaged text changes nothing, and the store's backups come back on demand and by
// themselves when the store is lost.
#include "app/SaveCommands.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/GameSession.h"
#include "app/StateDump.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/store/PackedText.h"
#include "engine/store/SqlitePreferenceStore.h"
#include "engine/store/StoreBackups.h"

namespace quorbital {
namespace {

namespace fs = std::filesystem;

// A file that is missing or cannot be opened reads as an empty string, so a lost file shows up in
// the comparison that follows. Binary mode keeps every byte as it was written.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The stream is a temporary, closed at the end of the statement, so the whole text is on disk
// before a command opens the file.
void WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// The value is passed as text whatever its type, as in a script's pref line: an int 6 is given as
// "6".
Command Pref(const char* type, const char* key, const char* value) {
    return Command{.kind = Command::Kind::Pref, .prefType = type, .key = key, .value = value};
}

class SaveCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep test processes running side by side out of each
        // other's directories.
        root = fs::temp_directory_path() / ("quorbital-save-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that died before TearDown may have left a directory of the same name, and an old
        // store in it would count as a saved game.
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }

    // Plays the game on a data directory for some frames at a fixed wall clock; the state dump at the end.
    std::string Play(const fs::path& dir, int frames, std::vector<Command> prefs = {},
                     double backupInterval = 600) {
        GameSessionDesc desc;
        desc.dataDir = dir.string();
        desc.prefs = std::move(prefs);
        // Every call starts at the same instant, so two games on equal stores can be compared dump
        // against dump.
        desc.nowMs = 1767225600000;
        desc.backupInterval = backupInterval;
        desc.runtime.platform = std::make_unique<engine::HeadlessPlatform>(engine::Vector2{1080, 1920});
        GameSession session(std::move(desc));
        std::string error;
        EXPECT_TRUE(session.Start(error)) << error;
        session.GetRuntime().StepFrames(frames);
        // The dump is taken before the quit, while the game is still in play. The session ends
        // with this function, which leaves the directory free for the commands that refuse to work
        // under a running game.
        std::string dump = DumpState(session.GetRuntime());
        session.GetRuntime().NotifyQuit();
        return dump;
    }
    Options On(const fs::path& dir) {
        Options o;
        o.dataDir = dir.string();
        return o;
    }
    // This and the two helpers below hand back the command's own result: 0 when it was carried
    // out, 1 when it was refused.
    int Export(const fs::path& dir, const fs::path& file) {
        Options o = On(dir);
        o.exportPath = file.string();
        return RunExport(o);
    }
    int Import(const fs::path& dir, const fs::path& file) {
        Options o = On(dir);
        o.importPath = file.string();
        return RunImport(o);
    }
    int Restore(const fs::path& dir, int number) {
        Options o = On(dir);
        o.restore = true;
        o.restoreNumber = number;
        return RunRestore(o);
    }
    // Every key of a directory's store with its type and value, as text.
    std::string StoreText(const fs::path& dir) {
        // Each key is read through all three getters, which spares a switch on its type. The type
        // is printed too, so an int 6 and a text "6" do not compare equal.
        engine::SqlitePreferenceStore store(engine::SqlitePreferenceStoreDesc{.dataDir = dir.string()});
        std::string out;
        for (const std::string& key : store.Keys())
            out += key + " " + std::to_string(static_cast<int>(store.TypeOf(key))) + " " +
                   std::to_string(store.GetInt(key)) + " " + std::to_string(store.GetDouble(key)) + " " +
                   store.GetString(key) + "\n";
        return out;
    }
    // The list runs from the newest backup to the oldest, so index 0 is the latest one made.
    std::vector<engine::StoreBackup> Backups(const fs::path& dir) {
        return engine::StoreBackups(BackupFolder(dir.string())).List();
    }

    fs::path root;
};

// A player with a board, a bought area, upgrades and a few minutes of earnings.
std::vector<Command> PlayedRecord() {
    // The three board lists run in parallel: the 4 lies at 0,0, the 2 at 3,0, the 8 at 2,1 and the
    // 1 at 0,6. In the slots' list -1 is an empty slot, so a 2 and a 16 are waiting.
    return {Pref("text", "noviceguidance", "[20]"),
            Pref("int", "gamelines", "6"),
            Pref("text", "mapunlockskey", "[\"Lock_4\"]"),
            Pref("text", "mapblockskey", "[4,2,8,1]"),
            Pref("text", "mapblocksposx", "[0,3,2,0]"),
            Pref("text", "mapblocksposy", "[0,0,1,6]"),
            Pref("text", "notmapblockskey", "[2,-1,16]"),
            Pref("int", "blockmoneymoreaddcount", "4"),
            Pref("int", "gamesound", "0")};
}

TEST_F(SaveCommandsTest, AnExportImportedIntoAnotherDataDirectoryGivesTheSameGame) {
    const fs::path a = root / "a", b = root / "b", file = root / "save.txt";
    Play(a, 600, PlayedRecord());
    Play(b, 10, {Pref("float", "coin", "5")});  // another player, replaced by the import
    ASSERT_EQ(Export(a, file), 0);
    EXPECT_EQ(ReadFile(file).rfind("quorbital-save/1:", 0), 0u);
    const std::string before = StoreText(b);
    ASSERT_EQ(Import(b, file), 0);
    // The stores are compared before either game is played again, because a further run may write
    // to them.
    EXPECT_EQ(StoreText(b), StoreText(a));

    const std::string dumpA = Play(a, 60), dumpB = Play(b, 60);
    EXPECT_EQ(dumpB, dumpA);
    EXPECT_NE(dumpA.find("\"mapblockskey\": \"[4,2,8,1]\""), std::string::npos) << dumpA;

    // The store as it stood before the import is kept, and comes back on demand: backup 1 is the
    // start of the last game on b, 2 the import's.
    std::vector<engine::StoreBackup> kept = Backups(b);
    // The first game on b started on an empty directory and so left no backup; only the import and
    // the second start made one.
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].reason, "start");
    EXPECT_EQ(kept[1].reason, "import");
    // The number counts from the newest backup, so 2 means kept[1]. It is not the backup's own
    // number field, which grows with each backup made.
    ASSERT_EQ(Restore(b, 2), 0);
    EXPECT_EQ(StoreText(b), before);
    EXPECT_EQ(Backups(b)[0].reason, "restore");
}

TEST_F(SaveCommandsTest, ADamagedExportIsRefusedAndChangesNothing) {
    const fs::path a = root / "a", b = root / "b", good = root / "good.txt", bad = root / "bad.txt";
    Play(a, 10, PlayedRecord());
    Play(b, 10, {Pref("float", "coin", "5")});
    ASSERT_EQ(Export(a, good), 0);
    const std::string text = ReadFile(good);
    // The offset just past the colon, so substr(0, body) is the intact header and substr(body) the
    // packed part alone.
    const std::size_t body = text.find(':') + 1;
    const std::string before = StoreText(b);
    const std::size_t backupsBefore = Backups(b).size();
    struct Case {
        const char* what;
        std::string text;
    };
    // The first three cases spoil the packed text itself. Those built with PackText are properly
    // packed, so only a check of the keys, the values or the board can refuse them.
    const Case cases[] = {
        {"cut off", text.substr(0, text.size() / 2)},
        {"bad Base64", text.substr(0, body) + "%%%%" + text.substr(body + 4)},
        {"wrong version", "quorbital-save/7:" + text.substr(body)},
        {"unknown key", engine::PackText("quorbital-save", 1, R"({"coin":1,"cheat":1})")},
        {"wrong type", engine::PackText("quorbital-save", 1, R"({"gamelines":"7"})")},
        {"NaN", engine::PackText("quorbital-save", 1, R"({"coin":NaN})")},
        {"unplaceable board",
         engine::PackText("quorbital-save", 1,
                          R"({"mapblockskey":[4],"mapblocksposx":[5],"mapblocksposy":[0]})")},
        {"not there at all", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::path path = bad;
        // An empty text stands for no file at all: nothing is written and the import is pointed at
        // a path that does not exist.
        if (c.text.empty())
            path = root / "missing.txt";
        else
            WriteFile(bad, c.text);
        EXPECT_EQ(Import(b, path), 1);
        EXPECT_EQ(StoreText(b), before);
        // A refused import must not leave a backup either. Only six are kept, so repeated failures
        // would push out the useful ones.
        EXPECT_EQ(Backups(b).size(), backupsBefore);
    }
}

TEST_F(SaveCommandsTest, NothingIsReplacedUnderARunningGame) {
    const fs::path a = root / "a", file = root / "save.txt";
    Play(a, 10, {Pref("int", "gamelines", "6")});
    Play(a, 10);  // a backup to restore
    ASSERT_EQ(Export(a, file), 0);
    const std::string before = StoreText(a);
    {
        GameSessionDesc desc;
        desc.dataDir = a.string();
        desc.runtime.platform = std::make_unique<engine::HeadlessPlatform>(engine::Vector2{1080, 1920});
        // Start is not called: constructing the session is already enough for the import and the
        // restore to be refused.
        GameSession running(std::move(desc));
        EXPECT_EQ(Import(a, file), 1);
        EXPECT_EQ(Restore(a, 1), 1);
        EXPECT_EQ(Export(a, root / "while-running.txt"), 0) << "reading is harmless";
    }
    EXPECT_EQ(StoreText(a), before);
    // The same file goes in now, which shows that the refusal above came from the open session and
    // not from the export.
    EXPECT_EQ(Import(a, file), 0) << "once the game is closed";
}

TEST_F(SaveCommandsTest, AStartAndEveryIntervalOfPlayMakeABackupAndTheLastSixAreKept) {
    const fs::path a = root / "a";
    Play(a, 10, {Pref("int", "gamelines", "6")});
    EXPECT_TRUE(Backups(a).empty()) << "the first start finds nothing to keep";
    // Two seconds of game time between backups: 250 frames hold two of them, after the start's.
    Play(a, 250, {}, 2.0);
    std::vector<engine::StoreBackup> kept = Backups(a);
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[0].reason, "play");
    EXPECT_EQ(kept[1].reason, "play");
    EXPECT_EQ(kept[2].reason, "start");
    // A single frame is far too short for an interval to pass, so each of these runs adds just its
    // start's backup.
    for (int i = 0; i < 5; ++i) Play(a, 1);
    kept = Backups(a);
    ASSERT_EQ(kept.size(), 6u);
    // Three backups and five more starts make eight. Numbers 1 and 2 have been dropped, and the
    // numbering goes on without reuse.
    EXPECT_EQ(kept[0].number, 8);
    EXPECT_EQ(kept[5].number, 3);
}

TEST_F(SaveCommandsTest, ALostOrDamagedStoreComesBackFromTheNewestBackup) {
    const fs::path a = root / "a";
    Play(a, 10, {Pref("int", "gamelines", "6"), Pref("int", "blockmoneymoreaddcount", "3")});
    Play(a, 10);  // its start keeps the first game
    std::vector<std::string> lines;
    // The sink writes into the local list above, so the previous one has to be put back before
    // this function returns.
    engine::Log::Sink previous =
        engine::Log::SetSink([&](engine::LogLevel, std::string_view line) { lines.emplace_back(line); });
    auto restoredLines = [&] {
        int n = 0;
        for (const std::string& line : lines) n += line.find("restored the backup") != std::string::npos;
        return n;
    };
    struct Case {
        const char* what;
        std::function<void()> damage;
    };
    // One case leaves no file, the other a file of 8192 bytes that lacks SQLite's header, so
    // opening has to cope with both absence and bad content.
    const Case cases[] = {
        {"deleted", [&] { fs::remove(a / "prefs.sqlite"); }},
        {"not a database", [&] { WriteFile(a / "prefs.sqlite", std::string(8192, 'x')); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lines.clear();
        // SQLite's write-ahead log can hold committed changes that are not yet in the main file.
        // Without it the damaged store has nothing of its own to recover from. Removing a file
        // that is not there is no error.
        fs::remove(a / "prefs.sqlite-wal");
        c.damage();
        // No prefs are passed, so the values checked below can only come from a backup. This run
        // also leaves a whole store for the next case to damage.
        const std::string dump = Play(a, 10);
        EXPECT_NE(dump.find("\"gamelines\": 6"), std::string::npos) << dump;
        EXPECT_NE(dump.find("\"blockmoneymoreaddcount\": 3"), std::string::npos) << dump;
        EXPECT_EQ(restoredLines(), 1);
    }
    // The checks in the loop are EXPECTs, which do not leave the function, so this line is reached
    // even when one fails.
    engine::Log::SetSink(std::move(previous));
}

}  // namespace
}  // namespace quorbital
