// The store the browser keeps in IndexedDB, on a table held in memory: what each write sends, how
// write groups become one transaction, and what a load does with records that do not read.
#include "engine/store/RecordPreferenceStore.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace engine {
namespace {

// A table with transactions: writes wait in the open batch until Commit applies them together.
struct FakeRecords final : PreferenceRecords {
    std::map<std::string, std::string> table;
    std::vector<std::vector<std::string>> transactions;  // "put KEY VALUE" / "remove KEY" / "set aside"
    // The batch is the readable log of the open transaction, while pending holds the same writes
    // as data for Commit to apply.
    std::vector<std::string> batch;
    std::vector<std::pair<std::string, std::string>> pending;  // key, value ("\x01" = remove)
    std::vector<std::map<std::string, std::string>> asideCopies;

    void Put(std::string_view key, std::string_view value) override {
        batch.push_back("put " + std::string(key) + " " + std::string(value));
        pending.emplace_back(std::string(key), std::string(value));
    }
    void Remove(std::string_view key) override {
        batch.push_back("remove " + std::string(key));
        pending.emplace_back(std::string(key), "\x01");
    }
    // Applies the writes in call order, so the last one to a key wins: a put of b followed by a
    // remove of b leaves no b. A commit with nothing pending is logged too, as an empty
    // transaction, so a needless one would show up in the comparison of transactions.
    void Commit() override {
        for (auto& [k, v] : pending) {
            if (v == "\x01")
                table.erase(k);
            else
                table[k] = v;
        }
        pending.clear();
        transactions.push_back(batch);
        batch.clear();
    }
    // Works at once, without waiting for Commit. The copy is taken before the table is cleared, so
    // a test can compare what was put apart with what is written afterwards.
    void SetAside(std::string_view) override {
        asideCopies.push_back(table);
        table.clear();
        transactions.push_back({"set aside"});
    }
    std::vector<PreferenceRecord> Records() const {
        std::vector<PreferenceRecord> out;
        for (const auto& [k, v] : table) out.push_back({k, v});
        return out;
    }
};

// Floats are compared by their bits where == is too weak: -0.0f == 0.0f holds, so a lost sign
// would go unnoticed.
std::uint32_t RecordBits(float f) {
    std::uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

std::uint64_t RecordBits(double d) {
    std::uint64_t b;
    std::memcpy(&b, &d, sizeof b);
    return b;
}

TEST(RecordPreferenceStoreTest, ValuesAreWrittenInTheirRecordFormAndReadBackExactly) {
    FakeRecords records;
    RecordPreferenceStore store(records);
    store.Load({});
    // The explicit length of 4 carries the zero byte along; the record is 5 bytes long because the
    // type letter comes first.
    const std::string binary("a\0b\xff", 4);
    store.SetInt("coins", -5);
    store.SetInt("least", INT_MIN);
    store.SetFloat("speed", 1.5f);
    store.SetFloat("negative zero", -0.0f);
    store.SetDouble("tenth", 0.1);
    store.SetDouble("tiny", std::numeric_limits<double>::denorm_min());
    store.SetString("name", "Grüße");
    store.SetString("bytes", binary);
    store.SetString("empty", "");
    // Integers are written in decimal, floats and doubles as the hex digits of their bits, 8 or 16
    // of them, so no rounding through decimal text can occur. For example 1.5f has the bits
    // 3fc00000, and the smallest denormal double is a single 1 in the last place.
    const std::map<std::string, std::string> expected = {
        {"coins", "i-5"},
        {"least", "i-2147483648"},
        {"speed", "f3fc00000"},
        {"negative zero", "f80000000"},
        {"tenth", "d3fb999999999999a"},
        {"tiny", "d0000000000000001"},
        {"name", "sGrüße"},
        {"bytes", std::string("sa\0b\xff", 5)},
        {"empty", "s"},
    };
    EXPECT_EQ(records.table, expected);

    // A second store on the same table has nothing but the records to go by, so these reads test
    // the written form and not values remembered by the first store.
    RecordPreferenceStore reloaded(records);
    reloaded.Load(records.Records());
    EXPECT_FALSE(reloaded.SetAsideAtLoad());
    EXPECT_EQ(reloaded.GetInt("coins"), -5);
    EXPECT_EQ(reloaded.GetInt("least"), INT_MIN);
    EXPECT_EQ(RecordBits(reloaded.GetFloat("negative zero", 1.0f)), RecordBits(-0.0f));
    EXPECT_EQ(reloaded.GetFloat("speed"), 1.5f);
    EXPECT_EQ(RecordBits(reloaded.GetDouble("tenth")), RecordBits(0.1));
    EXPECT_EQ(reloaded.GetDouble("tiny"), std::numeric_limits<double>::denorm_min());
    EXPECT_EQ(reloaded.GetString("name"), "Grüße");
    EXPECT_EQ(reloaded.GetString("bytes"), binary);
    EXPECT_EQ(reloaded.TypeOf("empty"), PrefType::String);
    EXPECT_EQ(reloaded.Keys().size(), 9u);
}

TEST(RecordPreferenceStoreTest, EachWriteIsATransactionAndAGroupIsOne) {
    FakeRecords records;
    RecordPreferenceStore store(records);
    store.Load({});
    store.SetInt("a", 1);
    store.DeleteKey("a");
    {
        // Writes inside the group stay in the open batch until the outermost group ends, which is
        // why the table is looked at twice before that point.
        PreferenceWriteGroup outer(store);
        store.SetInt("b", 2);
        {
            PreferenceWriteGroup inner(store);
            store.SetString("c", "x");
        }
        EXPECT_EQ(records.table.count("c"), 0u) << "an inner group's end commits nothing";
        store.Flush();
        EXPECT_EQ(records.table.count("b"), 0u) << "a flush does not split a group";
        store.DeleteKey("b");
    }
    store.EndWriteGroup();  // an unmatched end changes nothing
    // The put and the remove of b both appear: a group keeps its writes in order and does not fold
    // them together. The flush inside the group and the unmatched end add no entry.
    const std::vector<std::vector<std::string>> expected = {
        {"put a i1"},
        {"remove a"},
        {"put b i2", "put c sx", "remove b"},
    };
    EXPECT_EQ(records.transactions, expected);
    EXPECT_EQ(records.table, (std::map<std::string, std::string>{{"c", "sx"}}));
}

TEST(RecordPreferenceStoreTest, ValuesThatDoNotReadAreRefused) {
    // Each value has one accepted spelling, so "i007" is refused although its digits could be read
    // as 7. The integer range is checked as well: 2147483648 is one more than INT_MAX.
    const std::string refused[] = {
        "",             // no type
        "x1",           // unknown type
        "i",            // no digits
        "i007",         // leading zeros: one form per value
        "i+5",          // a plus sign
        "i-0",          // negative zero integer
        "i2147483648",  // past INT_MAX
        "i12a",
        "f3fc0000",   // 7 digits
        "f3FC00000",  // upper-case hex
        "d3fb999999999999",
        "F3fc00000",
    };
    for (const std::string& value : refused) {
        SCOPED_TRACE(value);
        MemoryPreferenceStore into;
        EXPECT_FALSE(RecordPreferenceStore::ReadValue("k", value, into));
        // A refused value must leave the key absent, not stored with some default.
        EXPECT_FALSE(into.HasKey("k"));
    }
    MemoryPreferenceStore into;
    EXPECT_TRUE(RecordPreferenceStore::ReadValue("k", "i2147483647", into));
    EXPECT_EQ(into.GetInt("k"), INT_MAX);
}

TEST(RecordPreferenceStoreTest, ATableWithRecordsThatDoNotReadIsSetAsideAndTheReadableKept) {
    // The last field counts entries that could not be turned into records at all, and is handed to
    // Load beside the readable ones. In the second case every record given reads well, and that
    // count of 1 is what causes the table to be set aside.
    struct Case {
        const char* what;
        std::vector<PreferenceRecord> table;
        int unreadable;
    } cases[] = {
        {"a value of an unknown type", {{"coins", "i40"}, {"gems", "q7"}, {"name", "sAda"}}, 0},
        {"an entry that is no record at all", {{"coins", "i40"}, {"name", "sAda"}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeRecords records;
        for (const PreferenceRecord& r : c.table) records.table[r.key] = r.value;
        std::vector<std::string> lines;
        Log::Sink previous = Log::SetSink([&](LogLevel, std::string_view line) { lines.emplace_back(line); });
        RecordPreferenceStore store(records);
        store.SetInt("early", 1);  // a write before the load reaches the table, then the table is set aside
        // Takes the early write out of the table again, so that Load sees just the rows of the
        // case and the copy has their count: 3 in the first case, not 4. The store itself still
        // remembers the write and puts it into the fresh table.
        records.asideCopies.clear();
        records.table.erase("early");
        store.Load(records.Records(), c.unreadable);
        // The old sink goes back before the checks, because a failing ASSERT leaves the test at
        // once and the sink set above refers to the local lines.
        Log::SetSink(previous);

        EXPECT_TRUE(store.SetAsideAtLoad());
        ASSERT_EQ(records.asideCopies.size(), 1u);
        EXPECT_EQ(records.asideCopies[0].size(), c.table.size()) << "the copy apart is the table as it was";
        EXPECT_EQ(store.GetInt("coins"), 40);
        EXPECT_EQ(store.GetString("name"), "Ada");
        EXPECT_FALSE(store.HasKey("gems"));
        EXPECT_EQ(records.table,
                  (std::map<std::string, std::string>{{"coins", "i40"}, {"early", "i1"}, {"name", "sAda"}}))
            << "the fresh table holds what reads and the write made before the load";
        // One line is logged for the whole load.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("set aside"), std::string::npos) << lines[0];
    }
}

TEST(RecordPreferenceStoreTest, WritesBeforeTheLoadStandOverTheLoadedValues) {
    FakeRecords records;
    records.table = {{"coins", "i40"}, {"gems", "i3"}, {"name", "sAda"}};
    RecordPreferenceStore store(records);
    EXPECT_FALSE(store.IsLoaded());
    store.SetInt("coins", 41);
    // The delete has to be remembered like the set: without that, the load would bring gems back
    // as 3.
    store.DeleteKey("gems");
    store.Load({{"coins", "i40"}, {"gems", "i3"}, {"name", "sAda"}});
    EXPECT_TRUE(store.IsLoaded());
    EXPECT_EQ(store.GetInt("coins"), 41);
    EXPECT_FALSE(store.HasKey("gems"));
    EXPECT_EQ(store.GetString("name"), "Ada");
    // Were this second load taken, coins would fall back to 1 and the name would no longer be
    // backed by a loaded record.
    store.Load({{"coins", "i1"}});  // a second load changes nothing
    EXPECT_EQ(store.GetInt("coins"), 41);
    EXPECT_EQ(store.GetString("name"), "Ada");
}

}  // namespace
}  // namespace engine
