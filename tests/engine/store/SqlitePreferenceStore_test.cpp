#include "engine/store/SqlitePreferenceStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/store/MemoryPreferenceStore.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

std::uint32_t Bits(float f) {
    std::uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

std::uint64_t Bits(double d) {
    std::uint64_t b;
    std::memcpy(&b, &d, sizeof b);
    return b;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// A fresh folder per test, and the log lines written meanwhile.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/quorbital-store-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        previousSink = Log::SetSink([this](LogLevel level, std::string_view line) {
            lines.push_back({level, std::string(line)});
        });
    }
    void TearDown() override {
        Log::SetSink(std::move(previousSink));
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::unique_ptr<SqlitePreferenceStore> Open() {
        return std::make_unique<SqlitePreferenceStore>(SqlitePreferenceStoreDesc{.dataDir = dir.string()});
    }
    fs::path File() const { return dir / "prefs.sqlite"; }
    std::vector<fs::path> DamagedFiles() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.path().filename().string().find("prefs.sqlite.damaged-") == 0 &&
                !EndsWith(entry.path().string(), "-wal"))
                found.push_back(entry.path());
        return found;
    }
    int CountLines(LogLevel level) const {
        int n = 0;
        for (const auto& l : lines) n += l.level == level;
        return n;
    }

    struct Line {
        LogLevel level;
        std::string text;
    };
    fs::path dir;
    std::vector<Line> lines;
    Log::Sink previousSink;
};

// One write and what reading the key back gives, for every type.
struct TypeCase {
    const char* name;
    std::function<void(PreferenceStore&)> write;
    PrefType type;
    int asInt;             // GetInt(key, -7)
    float asFloat;         // GetFloat(key, -7.5f), compared bit for bit
    std::string asString;  // GetString(key, "dflt")
    // GetDouble(key, -7.5), compared bit for bit; when not given, asFloat widened.
    std::optional<double> asDouble = std::nullopt;
};

const std::string kEmbeddedNul("a\0b", 3);
const std::string kLong(100000, 'x');

std::vector<TypeCase> TypeCases() {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    return {
        // Each type reads back as itself and as the caller's default for the other two.
        {"int", [](PreferenceStore& s) { s.SetInt("k", 42); }, PrefType::Int, 42, -7.5f, "dflt"},
        {"int min", [](PreferenceStore& s) { s.SetInt("k", INT_MIN); }, PrefType::Int, INT_MIN, -7.5f,
         "dflt"},
        {"int max", [](PreferenceStore& s) { s.SetInt("k", INT_MAX); }, PrefType::Int, INT_MAX, -7.5f,
         "dflt"},
        {"zero int is not missing", [](PreferenceStore& s) { s.SetInt("k", 0); }, PrefType::Int, 0, -7.5f,
         "dflt"},
        {"float", [](PreferenceStore& s) { s.SetFloat("k", 1.25f); }, PrefType::Float, -7, 1.25f, "dflt"},
        {"negative zero", [](PreferenceStore& s) { s.SetFloat("k", -0.0f); }, PrefType::Float, -7, -0.0f,
         "dflt"},
        // Not-a-number and infinities come back as stored; callers decide what they mean.
        {"nan", [nan](PreferenceStore& s) { s.SetFloat("k", nan); }, PrefType::Float, -7, nan, "dflt"},
        {"infinity", [inf](PreferenceStore& s) { s.SetFloat("k", inf); }, PrefType::Float, -7, inf, "dflt"},
        {"-infinity", [inf](PreferenceStore& s) { s.SetFloat("k", -inf); }, PrefType::Float, -7, -inf,
         "dflt"},
        {"denormal", [](PreferenceStore& s) { s.SetFloat("k", 1e-45f); }, PrefType::Float, -7, 1e-45f,
         "dflt"},
        {"text", [](PreferenceStore& s) { s.SetString("k", "h\xc3\xa9llo"); }, PrefType::String, -7, -7.5f,
         "h\xc3\xa9llo"},
        {"empty text is not missing", [](PreferenceStore& s) { s.SetString("k", ""); }, PrefType::String, -7,
         -7.5f, ""},
        {"text with a nul byte", [](PreferenceStore& s) { s.SetString("k", kEmbeddedNul); }, PrefType::String,
         -7, -7.5f, kEmbeddedNul},
        {"long text", [](PreferenceStore& s) { s.SetString("k", kLong); }, PrefType::String, -7, -7.5f,
         kLong},
        {"text that looks like a number", [](PreferenceStore& s) { s.SetString("k", "12"); },
         PrefType::String, -7, -7.5f, "12"},
        // A later write of another type replaces the value and its type.
        {"int then text",
         [](PreferenceStore& s) {
             s.SetInt("k", 5);
             s.SetString("k", "five");
         },
         PrefType::String, -7, -7.5f, "five"},
        {"short text over a long one",
         [](PreferenceStore& s) {
             s.SetString("k", kLong);
             s.SetString("k", "short");
         },
         PrefType::String, -7, -7.5f, "short"},
        {"text then float",
         [](PreferenceStore& s) {
             s.SetString("k", "x");
             s.SetFloat("k", 2.5f);
         },
         PrefType::Float, -7, 2.5f, "dflt"},
        // The same value written twice, then another: the last write wins.
        {"rewrite",
         [](PreferenceStore& s) {
             s.SetInt("k", 1);
             s.SetInt("k", 1);
             s.SetInt("k", 2);
         },
         PrefType::Int, 2, -7.5f, "dflt"},
        {"deleted",
         [](PreferenceStore& s) {
             s.SetInt("k", 1);
             s.DeleteKey("k");
         },
         PrefType::None, -7, -7.5f, "dflt"},
        {"deleted then written",
         [](PreferenceStore& s) {
             s.SetInt("k", 1);
             s.DeleteKey("k");
             s.SetFloat("k", 3.0f);
         },
         PrefType::Float, -7, 3.0f, "dflt"},
        {"never written", [](PreferenceStore&) {}, PrefType::None, -7, -7.5f, "dflt"},
        // 64-bit reals keep every bit; read as 32-bit they round to the nearest float.
        {"double", [](PreferenceStore& s) { s.SetDouble("k", 16777217.5); }, PrefType::Float, -7, 16777218.0f,
         "dflt", 16777217.5},
        {"double past the float range", [](PreferenceStore& s) { s.SetDouble("k", 1e300); }, PrefType::Float,
         -7, inf, "dflt", 1e300},
        {"double negative zero", [](PreferenceStore& s) { s.SetDouble("k", -0.0); }, PrefType::Float, -7,
         -0.0f, "dflt", -0.0},
        {"double infinity",
         [](PreferenceStore& s) { s.SetDouble("k", -std::numeric_limits<double>::infinity()); },
         PrefType::Float, -7, -inf, "dflt", -std::numeric_limits<double>::infinity()},
        {"float then double",
         [](PreferenceStore& s) {
             s.SetFloat("k", 1.25f);
             s.SetDouble("k", 0.1);
         },
         PrefType::Float, -7, 0.1f, "dflt", 0.1},
        {"double then float",
         [](PreferenceStore& s) {
             s.SetDouble("k", 0.1);
             s.SetFloat("k", 0.1f);
         },
         PrefType::Float, -7, 0.1f, "dflt"},
        {"double then int",
         [](PreferenceStore& s) {
             s.SetDouble("k", 2.5);
             s.SetInt("k", 3);
         },
         PrefType::Int, 3, -7.5f, "dflt"},
    };
}

void ExpectReads(PreferenceStore& store, const TypeCase& c, const char* when) {
    SCOPED_TRACE(std::string(c.name) + ", " + when);
    EXPECT_EQ(store.TypeOf("k"), c.type);
    EXPECT_EQ(store.HasKey("k"), c.type != PrefType::None);
    EXPECT_EQ(store.GetInt("k", -7), c.asInt);
    EXPECT_EQ(Bits(store.GetFloat("k", -7.5f)), Bits(c.asFloat));
    EXPECT_EQ(Bits(store.GetDouble("k", -7.5)), Bits(c.asDouble.value_or(static_cast<double>(c.asFloat))));
    EXPECT_EQ(store.GetString("k", "dflt"), c.asString);
}

TEST_F(StoreTest, ValuesKeepTheirTypeInMemoryAndAcrossReopening) {
    for (const TypeCase& c : TypeCases()) {
        MemoryPreferenceStore memory;
        c.write(memory);
        ExpectReads(memory, c, "memory store");

        fs::remove_all(dir);
        {
            auto store = Open();
            ASSERT_TRUE(store->IsPersistent());
            c.write(*store);
            ExpectReads(*store, c, "written");
            store->Flush();
            ExpectReads(*store, c, "flushed");
        }
        auto reopened = Open();
        ExpectReads(*reopened, c, "reopened");
    }
    EXPECT_EQ(CountLines(LogLevel::Warning) + CountLines(LogLevel::Error), 0);
}

TEST_F(StoreTest, KeysAndDeletesSurviveReopening) {
    {
        auto store = Open();
        store->SetInt("b", 1);
        store->SetString("a", "x");
        store->SetFloat("c", 1.0f);
        store->SetInt("", 9);  // an empty key is a key like any other
        store->DeleteKey("c");
        store->DeleteKey("never-there");
        EXPECT_EQ(store->Keys(), (std::vector<std::string>{"", "a", "b"}));
    }
    auto store = Open();
    EXPECT_EQ(store->Keys(), (std::vector<std::string>{"", "a", "b"}));
    EXPECT_EQ(store->GetInt("", 0), 9);
    EXPECT_FALSE(store->HasKey("c"));
}

TEST_F(StoreTest, FlushIsSafeAtAnyTime) {
    auto store = Open();
    store->Flush();  // nothing written yet
    store->SetInt("a", 1);
    store->Flush();
    store->Flush();
    store->SetInt("a", 2);
    store.reset();
    EXPECT_EQ(Open()->GetInt("a"), 2);
}

// Files made by a real store holding enough values to span many pages: the database after a clean
// close, and the database with its write-ahead log as they are while the store is open.
struct FilledStore {
    std::string closed;
    std::string openMain;
    std::string openWal;
};

FilledStore MakeFilledStore(const fs::path& dir) {
    fs::path sub = dir / "source";
    FilledStore result;
    {
        SqlitePreferenceStore store({.dataDir = sub.string()});
        for (int i = 0; i < 2000; ++i)
            store.SetString("key" + std::to_string(i), std::string(100, 'a' + i % 26));
        store.Flush();
        for (int i = 0; i < 50; ++i) store.SetInt("late" + std::to_string(i), i);
        result.openMain = ReadFile(sub / "prefs.sqlite");
        result.openWal = ReadFile(sub / "prefs.sqlite-wal");
    }  // closing folds the write-ahead log into the file
    result.closed = ReadFile(sub / "prefs.sqlite");
    fs::remove_all(sub);
    return result;
}

TEST_F(StoreTest, DamagedFileIsMovedAsideAndAFreshStoreStarts) {
    const FilledStore filled = MakeFilledStore(dir);
    const std::string& database = filled.closed;
    ASSERT_GT(database.size(), 100000u);
    ASSERT_GT(filled.openWal.size(), 0u);

    struct Case {
        const char* name;
        std::function<void(const fs::path& file)> damage;
    };
    const Case cases[] = {
        {"garbage bytes", [](const fs::path& f) { WriteFile(f, std::string(8192, '\x5a')); }},
        {"text file", [](const fs::path& f) { WriteFile(f, "coins=100\nlevel=3\n"); }},
        {"truncated database",
         [&](const fs::path& f) { WriteFile(f, database.substr(0, database.size() / 2)); }},
        {"database cut inside its header", [&](const fs::path& f) { WriteFile(f, database.substr(0, 60)); }},
        {"overwritten pages",
         [&](const fs::path& f) {
             std::string bytes = database;
             for (size_t i = 8192; i < 8192 + 4096 * 3; ++i) bytes[i] = static_cast<char>(i * 7);
             WriteFile(f, bytes);
         }},
        // The log holds valid pages of the old file; replayed into the fresh store they would bring it back.
        {"truncated database with its write-ahead log",
         [&](const fs::path& f) {
             WriteFile(f, filled.openMain.substr(0, filled.openMain.size() / 3));
             WriteFile(f.string() + "-wal", filled.openWal);
         }},
        {"a database with a table of another shape",
         [](const fs::path& f) {
             sqlite3* db = nullptr;
             sqlite3_open(f.c_str(), &db);
             sqlite3_exec(db, "CREATE TABLE prefs (name TEXT, data BLOB)", nullptr, nullptr, nullptr);
             sqlite3_close(db);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& entry : fs::directory_iterator(dir)) fs::remove(entry.path());
        lines.clear();
        c.damage(File());
        const std::string damagedBytes = ReadFile(File());
        const bool hadWal = fs::exists(File().string() + "-wal");

        auto store = Open();
        ASSERT_TRUE(store->IsPersistent());
        // What the damaged file still gives is kept, exactly as it was written; the rest is gone.
        for (const std::string& key : store->Keys()) {
            if (key.rfind("late", 0) == 0) {
                EXPECT_EQ(store->GetInt(key), std::stoi(key.substr(4))) << key;
            } else {
                ASSERT_EQ(key.rfind("key", 0), 0u) << key;
                EXPECT_EQ(store->GetString(key), std::string(100, char('a' + std::stoi(key.substr(3)) % 26)))
                    << key;
            }
        }
        // The damaged file is kept, unchanged, beside the fresh one.
        std::vector<fs::path> moved = DamagedFiles();
        ASSERT_EQ(moved.size(), 1u);
        EXPECT_EQ(moved[0].string(), store->MovedAsidePath());
        EXPECT_TRUE(ReadFile(moved[0]) == damagedBytes) << "the damaged file must be kept as it was";
        EXPECT_EQ(fs::exists(moved[0].string() + "-wal"), hadWal) << "its log goes with it";
        // One clear line says what happened and where the old file went.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].level, LogLevel::Warning);
        EXPECT_NE(lines[0].text.find("damaged"), std::string::npos) << lines[0].text;
        EXPECT_NE(lines[0].text.find(moved[0].string()), std::string::npos) << lines[0].text;

        store->SetInt("coins", 5);
        store.reset();
        auto reopened = Open();
        EXPECT_EQ(reopened->GetInt("coins"), 5);
        EXPECT_TRUE(reopened->MovedAsidePath().empty());
        EXPECT_EQ(DamagedFiles().size(), 1u);
    }
}

// A damaged page near the end of the file leaves the rows before it readable: the fresh store starts
// with them, and says so in its one line.
TEST_F(StoreTest, DamagedFileKeepsTheEntriesStillReadable) {
    const FilledStore filled = MakeFilledStore(dir);
    std::string bytes = filled.closed;
    for (size_t i = bytes.size() - 4096 * 2; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 13);
    WriteFile(File(), bytes);

    auto store = Open();
    EXPECT_FALSE(store->MovedAsidePath().empty());
    EXPECT_EQ(store->GetString("key0"), std::string(100, 'a'));
    EXPECT_EQ(store->GetString("key27"), std::string(100, 'b'));
    EXPECT_LT(store->Keys().size(), 2050u);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].text.find("entries still readable"), std::string::npos) << lines[0].text;

    store.reset();
    auto reopened = Open();
    EXPECT_TRUE(reopened->MovedAsidePath().empty()) << "the fresh file is sound";
    EXPECT_EQ(reopened->GetString("key0"), std::string(100, 'a'));
}

TEST_F(StoreTest, EmptyFileIsAFreshStoreNotDamage) {
    WriteFile(File(), "");
    auto store = Open();
    EXPECT_TRUE(store->IsPersistent());
    EXPECT_TRUE(store->MovedAsidePath().empty());
    EXPECT_TRUE(DamagedFiles().empty());
    EXPECT_TRUE(lines.empty());
}

// Another process holding the file locked says nothing about its contents: the file must stay where it
// is, the run goes on in memory, and the next run finds every value.
TEST_F(StoreTest, FileHeldByAnotherConnectionIsNotMovedAside) {
    Open()->SetInt("coins", 77);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(File().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other,
                           "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; "
                           "INSERT INTO prefs VALUES ('x', 1, 1); COMMIT;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    {
        auto store = Open();
        EXPECT_FALSE(store->IsPersistent());
        EXPECT_TRUE(DamagedFiles().empty());
        EXPECT_EQ(CountLines(LogLevel::Error), 1);
        store->SetInt("coins", 1);
        EXPECT_EQ(store->GetInt("coins"), 1);
    }
    sqlite3_close(other);
    auto store = Open();
    EXPECT_EQ(store->GetInt("coins"), 77);
    EXPECT_EQ(store->GetInt("x"), 1);
}

// While writes fail the values live on in memory, the failure is logged once, and a later write of the
// same value still reaches the file rather than being skipped as unchanged.
TEST_F(StoreTest, FailedWritesAreRetriedByTheNextWriteOfTheSameValue) {
    auto store = Open();
    store->SetInt("a", 0);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(File().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    store->SetInt("a", 1);
    store->SetString("b", "two");
    EXPECT_EQ(store->GetInt("a"), 1);
    EXPECT_EQ(store->GetString("b"), "two");
    EXPECT_EQ(CountLines(LogLevel::Error), 1);
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);

    store->SetInt("a", 1);
    store.reset();
    auto reopened = Open();
    EXPECT_EQ(reopened->GetInt("a"), 1);
    EXPECT_EQ(reopened->HasKey("b"), false) << "b's write failed and was never repeated";
}

// What another connection to the file sees of a key: its stored type and value as text, or "-".
std::string InFile(const fs::path& file, const char* key) {
    sqlite3* other = nullptr;
    std::string seen = "?";
    if (sqlite3_open_v2(file.c_str(), &other, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* select = nullptr;
        sqlite3_prepare_v2(other, "SELECT type, value FROM prefs WHERE key = ?1", -1, &select, nullptr);
        sqlite3_bind_text(select, 1, key, -1, SQLITE_STATIC);
        int rc = sqlite3_step(select);
        if (rc == SQLITE_ROW)
            seen = std::to_string(sqlite3_column_int(select, 0)) + ":" +
                   std::to_string(sqlite3_column_int64(select, 1));
        else if (rc == SQLITE_DONE)
            seen = "-";
        sqlite3_finalize(select);
    }
    sqlite3_close(other);
    return seen;
}

// The writes of a group reach the file together when the outermost group ends; until then the file
// holds none of them, while the store itself already reads them.
TEST_F(StoreTest, AWriteGroupCommitsOnceAtItsOutermostEnd) {
    auto store = Open();
    store->SetInt("a", 1);
    {
        PreferenceWriteGroup outer(*store);
        store->SetInt("a", 2);
        {
            PreferenceWriteGroup inner(*store);
            store->SetInt("b", 3);
        }
        EXPECT_EQ(store->GetInt("a"), 2);
        EXPECT_EQ(store->GetInt("b"), 3);
        EXPECT_EQ(InFile(File(), "a"), "1:1");
        EXPECT_EQ(InFile(File(), "b"), "-");
        store->SetInt("c", 4);
        store->DeleteKey("c");
    }
    EXPECT_EQ(InFile(File(), "a"), "1:2");
    EXPECT_EQ(InFile(File(), "b"), "1:3");
    EXPECT_EQ(InFile(File(), "c"), "-");
    // Writes after the group commit one by one again.
    store->SetInt("a", 5);
    EXPECT_EQ(InFile(File(), "a"), "1:5");
    store.reset();
    auto reopened = Open();
    EXPECT_EQ(reopened->GetInt("a"), 5);
    EXPECT_EQ(reopened->GetInt("b"), 3);
    EXPECT_EQ(CountLines(LogLevel::Warning) + CountLines(LogLevel::Error), 0);
}

// A group that cannot get the file still keeps its values for the run, and once the file is free
// again a write of the same values reaches it rather than being skipped as unchanged.
TEST_F(StoreTest, AGroupThatCannotCommitIsRetriedByTheNextWrite) {
    auto store = Open();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(File().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        PreferenceWriteGroup group(*store);
        store->SetDouble("coin", 10.5);
        store->SetDouble("totalcoin", 20.5);
    }
    EXPECT_EQ(store->GetDouble("coin"), 10.5);
    EXPECT_GE(CountLines(LogLevel::Error), 1);
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    {
        PreferenceWriteGroup group(*store);
        store->SetDouble("coin", 10.5);
        store->SetDouble("totalcoin", 20.5);
    }
    store.reset();
    auto reopened = Open();
    EXPECT_EQ(reopened->GetDouble("coin"), 10.5);
    EXPECT_EQ(reopened->GetDouble("totalcoin"), 20.5);
}

TEST_F(StoreTest, MissingDataDirectoryIsCreated) {
    fs::path nested = dir / "a" / "b";
    SqlitePreferenceStore store({.dataDir = nested.string(), .fileName = "other.sqlite"});
    EXPECT_TRUE(store.IsPersistent());
    EXPECT_EQ(store.FilePath(), (nested / "other.sqlite").string());
    store.SetInt("k", 1);
    EXPECT_TRUE(fs::exists(nested / "other.sqlite"));
}

// What one iteration of the burst writes; iteration i's values are all known from i alone.
void WriteIteration(PreferenceStore& store, int i) {
    std::string n = std::to_string(i);
    store.SetInt("int" + n, i);
    store.SetFloat("float" + n, static_cast<float>(i) * 0.5f);
    store.SetString("text" + n, "value " + n + std::string(static_cast<size_t>(i % 300), '.'));
    store.SetInt("counter", i);
}

// Runs a burst of writes in a child process from `first` on, acknowledging each iteration over a pipe
// once its writes returned, and kills the child with SIGKILL after `killAfter` acknowledgements.
// Returns the last acknowledged iteration.
int BurstAndKill(const fs::path& dir, int first, int killAfter) {
    int fds[2];
    if (pipe(fds) != 0) return first - 1;
    pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        SqlitePreferenceStore store({.dataDir = dir.string()});
        for (int i = first; i < first + 1000000; ++i) {
            WriteIteration(store, i);
            if (write(fds[1], &i, sizeof i) != static_cast<ssize_t>(sizeof i)) break;
        }
        _exit(0);
    }
    close(fds[1]);
    int last = first - 1;
    int received = 0;
    int value = 0;
    bool killed = false;
    while (read(fds[0], &value, sizeof value) == static_cast<ssize_t>(sizeof value)) {
        last = value;
        if (++received == killAfter && !killed) {
            kill(child, SIGKILL);
            killed = true;
        }
    }
    // Acknowledgements still in the pipe when the child died were read above: those writes returned too.
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child must die mid-burst";
    return last;
}

TEST_F(StoreTest, ProcessKilledMidBurstLosesNoAcknowledgedWrite) {
    int first = 0;
    // Several rounds on the same file: each reopened store must also be one the next child can use.
    for (int killAfter : {40, 250, 700}) {
        SCOPED_TRACE(killAfter);
        int last = BurstAndKill(dir, first, killAfter);
        ASSERT_GE(last, first + killAfter - 1);

        auto store = Open();
        ASSERT_TRUE(store->IsPersistent());
        ASSERT_TRUE(store->MovedAsidePath().empty());
        for (int i = 0; i <= last; ++i) {
            std::string n = std::to_string(i);
            ASSERT_EQ(store->GetInt("int" + n, -1), i);
            ASSERT_EQ(store->GetFloat("float" + n, -1.0f), static_cast<float>(i) * 0.5f);
            ASSERT_EQ(store->GetString("text" + n),
                      "value " + n + std::string(static_cast<size_t>(i % 300), '.'));
        }
        // The counter holds the last acknowledged iteration, or a later one whose write returned unseen.
        EXPECT_GE(store->GetInt("counter", -1), last);
        first = store->GetInt("counter") + 1;
    }
    EXPECT_EQ(CountLines(LogLevel::Warning) + CountLines(LogLevel::Error), 0);
}

}  // namespace
}  // namespace engine
