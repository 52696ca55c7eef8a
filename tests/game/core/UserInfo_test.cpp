/*
 * Checks what UserInfo makes of stored values, when it writes and in which order its listeners
 * hear of a change. Tests seed the store without leaving a note, call UserInfo, then compare its
 * values with the store, the shared event list and the log lines. UserInfo keeps what it has read,
 * so a value must be seeded before its first use, and table tests build a new fixture for each
 * case. A second UserInfo on the same store plays the part of a later run. Unusable values read as
 * defaults and are copied aside only when a write is about to replace them.
 */
#include "game/core/UserInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/WallClock.h"
#include "game/core/KeysHelper.h"
#include "tests/game/core/UserInfoFixture.h"

namespace game {
namespace {

using testing::UserInfoFixture;
using Strings = std::vector<std::string>;
using Ints = std::vector<int>;

// A stand-in for the board's block records: a value and a base cell.
struct FakeBlock {
    // MapBlocksChange takes these records, or pointers to them, and needs only these two members,
    // so the tests do without the real board.
    int blockValue;
    engine::Vector2 mapPos;
};

// Tests with a single scenario use this class. The table tests use plain TEST and build a
// UserInfoFixture inside the loop, so that no case sees what an earlier one left in memory.
class UserInfoTest : public ::testing::Test, public UserInfoFixture {};

// The copies kept aside under key + "_damaged", oldest first, each as "type value" ("type hex …" for
// bytes that are not UTF-8).
Strings Copies(engine::PreferenceStore& store, std::string_view key) {
    // An absent copy and an empty text both give an empty list, so a test can compare with {} when
    // nothing was kept.
    const std::string text = store.GetString(std::string(key) + "_damaged", "");
    if (text.empty()) return {};
    // The last argument turns exceptions off, and broken JSON comes back as a discarded value that
    // is not an array. The test then fails with the text in its message and does not stop on an
    // exception.
    nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
    if (!parsed.is_array()) return {"not a list of copies: " + text};
    Strings out;
    for (const nlohmann::json& copy : parsed) {
        std::string type = copy.value("type", "?");
        // Texts are appended bare and other values as JSON, so a stored -2.5 becomes "float -2.5".
        // The "float nan" expected further down must come from a text, because JSON cannot write
        // NaN as a number.
        if (copy.contains("hex"))
            out.push_back(type + " hex " + copy["hex"].get<std::string>());
        else if (copy["value"].is_string())
            out.push_back(type + " " + copy["value"].get<std::string>());
        else
            out.push_back(type + " " + copy["value"].dump());
    }
    return out;
}

TEST_F(UserInfoTest, FreshInstallationReadsDefaultsAndWritesNothing) {
    UserInfo& user = User();
    // The balances are doubles, but 2000 is exact in both widths, so comparing with a float
    // literal is exact too.
    EXPECT_EQ(user.Coin(), 2000.0f);
    EXPECT_EQ(user.TotalCoin(), 2000.0f);
    EXPECT_EQ(user.GameLine(), 5);
    EXPECT_EQ(user.MapUnlockKey(), Strings{});
    EXPECT_EQ(user.MapBlocksKey(), Ints{});
    EXPECT_EQ(user.MapBlocksPos_X(), Ints{});
    EXPECT_EQ(user.MapBlocksPos_Y(), Ints{});
    // Unlike the other lists this one is never empty: it has three places, and -1 fills the unused
    // ones.
    EXPECT_EQ(user.NotMapBlocksKey(), (Ints{-1, -1, -1}));
    EXPECT_EQ(user.CmnCoinBuyBlockCount(), 0);
    EXPECT_EQ(user.UserMergeMax(), 1);
    EXPECT_EQ(user.MergeAdBlockValue(), -1);
    EXPECT_EQ(user.BlockMoneyIncomeBuyCount(), 0);
    EXPECT_EQ(user.BlockMoneyIncomeFree(), 1);
    EXPECT_EQ(user.AutoClickSpeedBuyCount(), 0);
    EXPECT_EQ(user.AutoClickSpeedFree(), 1);
    EXPECT_EQ(user.OfflineEarningBuyCount(), 0);
    // Defaults exist only in memory. Neither an event nor a key may appear until something really
    // changes.
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(Store().Keys().empty());
    EXPECT_TRUE(logLines.empty());
}

TEST_F(UserInfoTest, ReadsWhatAnEarlierRunStored) {
    // Every value seeded here differs from its default, so a getter that missed the store or used
    // the wrong key would be caught.
    Seed().SetFloat("coin", 12.5f);
    Seed().SetFloat("totalcoin", 99999.0f);
    Seed().SetInt("gamelines", 7);
    Seed().SetString("mapunlockskey", "[\"Lock_4\",\"Lock_0\"]");
    Seed().SetString("mapblockskey", "[1,2,4]");
    Seed().SetString("mapblocksposx", "[0,1,3]");
    Seed().SetString("mapblocksposy", "[0,0,2]");
    Seed().SetString("notmapblockskey", "[8,-1,2]");
    Seed().SetInt("cmncoinbuyblockcount", 12);
    Seed().SetInt("mergemaxvalue", 256);
    Seed().SetInt("mergeadblockvalue", 128);
    Seed().SetInt("blockmoneymoreaddcount", 3);
    Seed().SetInt("blockmoneymorefree", 0);
    Seed().SetInt("autoclickspeedbuycount", 4);
    Seed().SetInt("autoclickspeedfree", 0);
    Seed().SetInt("offlineearningbuycount", 6);

    UserInfo& user = User();
    EXPECT_EQ(user.Coin(), 12.5f);
    EXPECT_EQ(user.TotalCoin(), 99999.0f);
    EXPECT_EQ(user.GameLine(), 7);
    // The order in which the areas were unlocked is kept as stored and not sorted.
    EXPECT_EQ(user.MapUnlockKey(), (Strings{"Lock_4", "Lock_0"}));
    EXPECT_EQ(user.MapBlocksKey(), (Ints{1, 2, 4}));
    EXPECT_EQ(user.MapBlocksPos_X(), (Ints{0, 1, 3}));
    EXPECT_EQ(user.MapBlocksPos_Y(), (Ints{0, 0, 2}));
    EXPECT_EQ(user.NotMapBlocksKey(), (Ints{8, -1, 2}));
    EXPECT_EQ(user.CmnCoinBuyBlockCount(), 12);
    EXPECT_EQ(user.UserMergeMax(), 256);
    EXPECT_EQ(user.MergeAdBlockValue(), 128);
    EXPECT_EQ(user.BlockMoneyIncomeBuyCount(), 3);
    EXPECT_EQ(user.BlockMoneyIncomeFree(), 0);
    EXPECT_EQ(user.AutoClickSpeedBuyCount(), 4);
    EXPECT_EQ(user.AutoClickSpeedFree(), 0);
    EXPECT_EQ(user.OfflineEarningBuyCount(), 6);
    // Reading must not write values back, not even balances that were stored as 32-bit floats.
    EXPECT_TRUE(events.empty());
}

// A value is read once; after that the store is not consulted again, unless what was read equals
// the value's not-read marker. The marker of MergeAdBlockValue is 0, since -1 is a stored meaning.
TEST(UserInfoTableTest, NotReadMarkers) {
    // `first` is stored before the first read and `changedUnderneath` after it. `secondRead` then
    // tells whether the value came from memory or from the store.
    struct Case {
        const char* key;
        int first;
        int changedUnderneath;
        std::function<int(UserInfo&)> read;
        int secondRead;
    };
    // In the first row -1 is a real value and is kept, so the second read still gives -1. In the
    // second row the stored 0 equals the marker, so the value still counts as unread and the
    // second read fetches 64. For the largest merged value the marker is -1, which turns the same
    // effect round.
    const Case cases[] = {
        {"mergeadblockvalue", -1, 64, [](UserInfo& u) { return u.MergeAdBlockValue(); }, -1},
        {"mergeadblockvalue", 0, 64, [](UserInfo& u) { return u.MergeAdBlockValue(); }, 64},
        {"mergemaxvalue", 8, 64, [](UserInfo& u) { return u.UserMergeMax(); }, 8},
        {"mergemaxvalue", -1, 64, [](UserInfo& u) { return u.UserMergeMax(); }, 64},
        {"blockmoneymorefree", 0, 1, [](UserInfo& u) { return u.BlockMoneyIncomeFree(); }, 0},
    };
    for (const Case& c : cases) {
        UserInfoFixture fresh;
        fresh.Seed().SetInt(c.key, c.first);
        EXPECT_EQ(c.read(fresh.User()), c.first) << c.key << " " << c.first;
        // The change goes straight into the inner store, so UserInfo has no way to notice it
        // except by reading again.
        fresh.Seed().SetInt(c.key, c.changedUnderneath);
        EXPECT_EQ(c.read(fresh.User()), c.secondRead) << c.key << " " << c.first;
    }
}

TEST_F(UserInfoTest, CoinIsReadOnce) {
    Seed().SetFloat("coin", 300.0f);
    EXPECT_EQ(User().Coin(), 300.0f);
    // 300 must remain the balance. Taking up a changed store in mid-run would throw away what the
    // object holds in memory.
    Seed().SetFloat("coin", 5.0f);
    EXPECT_EQ(User().Coin(), 300.0f);
}

TEST_F(UserInfoTest, ChangesStartFromTheStoredValues) {
    Seed().SetFloat("coin", 300.0f);
    Seed().SetFloat("totalcoin", 1000.0f);
    Seed().SetString("mapunlockskey", "[\"Lock_2\"]");
    Seed().SetString("notmapblockskey", "[4,4,4]");
    UserInfo& user = User();
    // Nothing has been read before this call, so the change itself has to load both amounts.
    // Starting from the defaults would store 2010 in place of 310 and 1010.
    user.UserCoinChange(10.0f, true);
    EXPECT_EQ(Store().GetFloat("coin", 0), 310.0f);
    EXPECT_EQ(Store().GetFloat("totalcoin", 0), 1010.0f);
    // The stored list must be loaded before the new key is added, otherwise Lock_2 would be lost
    // in the write.
    user.MapUnlock("Lock_3");
    EXPECT_EQ(Store().GetString("mapunlockskey", ""), "[\"Lock_2\",\"Lock_3\"]");
    // The balance is 310 here, so a price half a coin higher is refused and a price equal to it is
    // accepted.
    EXPECT_FALSE(user.CoinCost(310.5f));
    EXPECT_TRUE(user.CoinCost(310.0f));
}

// An edited store must not crash the game or hand it values it cannot use.
TEST(UserInfoTableTest, BadStoredValuesReadAsDefaults) {
    const float inf = std::numeric_limits<float>::infinity();
    // `read` returns a double so that amounts and counts share one comparison. Converting the
    // small counts to float on the way loses nothing.
    struct Case {
        const char* what;
        std::function<void(engine::MemoryPreferenceStore&)> seed;
        std::function<double(UserInfo&)> read;
        double expected;
    };
    // A stored number of another type is used when it fits exactly: 6.0 reads as 6 rows, while 6.5
    // falls back to 5 and 3e9, past the largest int, falls back to 0. Texts are not converted,
    // even when they look like numbers. A balance may be negative but a total may not, so -5 stays
    // and -1.5 becomes 2000. The total 2147483647 would turn into 2147483648 on a path through a
    // 32-bit float.
    const Case cases[] = {
        {"coin NaN", [](auto& s) { s.SetFloat("coin", std::nanf("")); }, [](UserInfo& u) { return u.Coin(); },
         2000},
        {"coin infinite", [&](auto& s) { s.SetFloat("coin", inf); }, [](UserInfo& u) { return u.Coin(); },
         2000},
        {"coin minus infinite", [&](auto& s) { s.SetFloat("coin", -inf); },
         [](UserInfo& u) { return u.Coin(); }, 2000},
        {"coin held as text", [](auto& s) { s.SetString("coin", "5000"); },
         [](UserInfo& u) { return u.Coin(); }, 2000},
        {"coin held as int converts exactly", [](auto& s) { s.SetInt("coin", 1000000); },
         [](UserInfo& u) { return u.Coin(); }, 1000000},
        {"negative coin is kept", [](auto& s) { s.SetFloat("coin", -5.0f); },
         [](UserInfo& u) { return u.Coin(); }, -5},
        {"total negative", [](auto& s) { s.SetFloat("totalcoin", -1.5f); },
         [](UserInfo& u) { return u.TotalCoin(); }, 2000},
        {"total NaN", [](auto& s) { s.SetFloat("totalcoin", std::nanf("")); },
         [](UserInfo& u) { return u.TotalCoin(); }, 2000},
        {"total zero is fine", [](auto& s) { s.SetFloat("totalcoin", 0.0f); },
         [](UserInfo& u) { return u.TotalCoin(); }, 0},
        {"rows held as text", [](auto& s) { s.SetString("gamelines", "7"); },
         [](UserInfo& u) { return static_cast<float>(u.GameLine()); }, 5},
        {"rows held as a whole float", [](auto& s) { s.SetFloat("gamelines", 6.0f); },
         [](UserInfo& u) { return static_cast<float>(u.GameLine()); }, 6},
        {"rows held as a fraction", [](auto& s) { s.SetDouble("gamelines", 6.5); },
         [](UserInfo& u) { return static_cast<float>(u.GameLine()); }, 5},
        {"rows held as a whole float beyond the board", [](auto& s) { s.SetFloat("gamelines", 9.0f); },
         [](UserInfo& u) { return static_cast<float>(u.GameLine()); }, 5},
        {"count held as a float past the integers", [](auto& s) { s.SetDouble("cmncoinbuyblockcount", 3e9); },
         [](UserInfo& u) { return static_cast<float>(u.CmnCoinBuyBlockCount()); }, 0},
        {"total held as int converts exactly", [](auto& s) { s.SetInt("totalcoin", 2147483647); },
         [](UserInfo& u) { return u.TotalCoin(); }, 2147483647},
        {"rows beyond the board", [](auto& s) { s.SetInt("gamelines", 99); },
         [](UserInfo& u) { return static_cast<float>(u.GameLine()); }, 5},
        {"rows below the start", [](auto& s) { s.SetInt("gamelines", 2); },
         [](UserInfo& u) { return static_cast<float>(u.GameLine()); }, 5},
        {"negative purchase count", [](auto& s) { s.SetInt("autoclickspeedbuycount", -5); },
         [](UserInfo& u) { return static_cast<float>(u.AutoClickSpeedBuyCount()); }, 0},
        {"count held as text", [](auto& s) { s.SetString("offlineearningbuycount", "3"); },
         [](UserInfo& u) { return static_cast<float>(u.OfflineEarningBuyCount()); }, 0},
        {"offered block held as text", [](auto& s) { s.SetString("mergeadblockvalue", "x"); },
         [](UserInfo& u) { return static_cast<float>(u.MergeAdBlockValue()); }, -1},
    };
    for (const Case& c : cases) {
        UserInfoFixture fresh;
        c.seed(fresh.Seed());
        EXPECT_EQ(c.read(fresh.User()), c.expected) << c.what;
    }
}

// A damaged list reads as its default; its text is kept under key + "_damaged" just before the first
// write replaces it, and one line is logged.
TEST(UserInfoTableTest, DamagedListTextsAreKeptAside) {
    // One bad entry spoils the whole list, so "[1,\"a\"]" does not yield the 1. Entries must be
    // written as plain integers: "[1.0]" and "[1e2]" are valid JSON and whole in value but are
    // refused too. 2147483648 and -2147483649 lie one step outside the range of an int.
    const char* badTexts[] = {"not json",      "{}",      "[1,\"a\"]", "[1.5]", "[true]",
                              "[99999999999]", "\"[1]\"", "[null]",    "[1,2",  "[[1]]",
                              "[01]",          "[1e2]",   "[1.0]",     "[1]x",  "[-]",
                              "[1,]",          "[,1]",    "[1 2]",     "[",     "[2147483648]",
                              "[-2147483649]", "[-1.5]",  "]",         "[1]]"};
    for (const char* text : badTexts) {
        UserInfoFixture fresh;
        fresh.Seed().SetString("notmapblockskey", text);
        UserInfo& user = fresh.User();
        EXPECT_EQ(user.NotMapBlocksKey(), (Ints{-1, -1, -1})) << text;
        // One line for the first read is the whole complaint. The same count is checked again
        // after two writes.
        EXPECT_EQ(fresh.logLines.size(), 1u) << text;
        EXPECT_FALSE(fresh.Store().HasKey("notmapblockskey_damaged")) << "nothing is written on reading";

        user.NotMapBlocksChange({4, -1, 2});
        EXPECT_EQ(Copies(fresh.Store(), "notmapblockskey"), Strings{std::string("text ") + text});
        EXPECT_EQ(fresh.Store().GetString("notmapblockskey", ""), "[4,-1,2]");
        // The order matters: if the run ended between the two writes, the damaged text would
        // already be kept. The other way round it would be lost.
        EXPECT_EQ(fresh.events, (Strings{"write notmapblockskey_damaged", "write notmapblockskey"})) << text;

        // Only the first write keeps the damaged text.
        user.NotMapBlocksChange({4, 4, 2});
        EXPECT_EQ(Copies(fresh.Store(), "notmapblockskey"), Strings{std::string("text ") + text});
        EXPECT_EQ(fresh.logLines.size(), 1u);
    }
}

// A single value of the wrong kind, or one the game cannot use, reads as its default with one log
// line; nothing is written on reading, and the first write that replaces it keeps a copy first.
TEST(UserInfoTableTest, UnusableSingleValuesAreKeptAsideBeforeTheirFirstWrite) {
    struct Case {
        const char* what;
        std::function<void(engine::MemoryPreferenceStore&)> seed;
        const char* key;
        // It runs twice in each case, so it must be possible to repeat it on values that are
        // already repaired.
        std::function<void(UserInfo&)> change;  // reads the value, then replaces it
        Strings copies;
    };
    // Each change works on from the default and not from the damaged value: the fraction 6.5 reads
    // as 5 rows and 6 is written, and the count -3 reads as 0 and becomes 1. The expected copy
    // names the stored type, so a number is kept as a number and a text as a text.
    const Case cases[] = {
        {"coin as text",
         [](auto& s) { s.SetString("coin", "1e6"); },
         "coin",
         [](UserInfo& u) { u.UserCoinChange(5, false); },
         {"text 1e6"}},
        {"coin not a number",
         [](auto& s) { s.SetFloat("coin", std::nanf("")); },
         "coin",
         [](UserInfo& u) { u.UserCoinChange(5, true); },
         {"float nan"}},
        {"negative total",
         [](auto& s) { s.SetDouble("totalcoin", -2.5); },
         "totalcoin",
         [](UserInfo& u) { u.UserCoinChange(5, true); },
         {"float -2.5"}},
        {"rows as a fraction",
         [](auto& s) { s.SetDouble("gamelines", 6.5); },
         "gamelines",
         [](UserInfo& u) { u.SetGameLine(u.GameLine() + 1); },
         {"float 6.5"}},
        {"count out of range",
         [](auto& s) { s.SetInt("autoclickspeedbuycount", -3); },
         "autoclickspeedbuycount",
         [](UserInfo& u) { u.AutoClickSpeedBuyCountAdd(); },
         {"int -3"}},
        {"offered block as text",
         [](auto& s) {
             // The literal is split because a hex escape takes in every hex digit that follows,
             // and the 8 would become part of it. The bytes are ff, fe and 38, which is what the
             // expected hex text shows.
             s.SetString("mergeadblockvalue",
                         "\xff\xfe"
                         "8");
         },
         "mergeadblockvalue",
         [](UserInfo& u) { u.SetMergeAdBlockValue(u.MergeAdBlockValue()); },
         {"text hex fffe38"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UserInfoFixture fresh;
        c.seed(fresh.Seed());
        c.change(fresh.User());
        EXPECT_EQ(fresh.logLines.size(), 1u);
        EXPECT_EQ(Copies(fresh.Store(), c.key), c.copies);
        // There must be at least the copy and the write it precedes. ASSERT also keeps front()
        // from being called on an empty list.
        ASSERT_GE(fresh.events.size(), 2u);
        // Taking the very first event means that, for a coin change that also earns, the copy has
        // to be written even before the "begin" of its transaction.
        EXPECT_EQ(fresh.events.front(), std::string("write ") + c.key + "_damaged") << "the copy comes first";
        // Later writes in the same run keep no more copies.
        c.change(fresh.User());
        EXPECT_EQ(Copies(fresh.Store(), c.key), c.copies);
        EXPECT_EQ(fresh.logLines.size(), 1u);
    }
}

// Each run that finds the value damaged adds its copy, stamped with the time it was kept; the oldest
// go once there are five.
TEST(UserInfoTableTest, LaterDamageKeepsTheEarlierCopies) {
    {
        UserInfoFixture first;
        engine::ManualWallClock& clock = engine::InstallManualWallClock(first.Runtime());
        // The clock stands still until it is advanced, so the time stamps can be compared exactly.
        clock.SetUtc(2026, 12, 24, 21, 53, 3);
        // A copy in the form earlier versions left: the text alone.
        first.Seed().SetString("gamelines_damaged", "seven");
        // Together with "seven" these make six copies, one more than are kept, so "seven" has to
        // go.
        const char* texts[] = {"a", "b", "c", "d", "e"};
        for (const char* text : texts) {
            first.Seed().SetString("gamelines", text);
            UserInfo run(first.Store());  // a new run reads the store afresh
            EXPECT_EQ(run.GameLine(), 5);
            // This write replaces the damaged text and so triggers the copy. The next turn of the
            // loop seeds new damage over the 6 written here.
            run.SetGameLine(6);
            // 61 seconds pass between runs. The fifth copy is made after four such steps, 244
            // seconds after 21:53:03, which gives 21:57:07.
            clock.Advance(61000);
        }
        EXPECT_EQ(Copies(first.Store(), "gamelines"),
                  (Strings{"text a", "text b", "text c", "text d", "text e"}));
        nlohmann::json copies = nlohmann::json::parse(first.Store().GetString("gamelines_damaged", ""));
        EXPECT_EQ(copies[0]["time"], "2026-12-24T21:53:03Z");
        EXPECT_EQ(copies[4]["time"], "2026-12-24T21:57:07Z");
    }

    // With fewer than five, the earlier form stays as the first copy, without a time.
    UserInfoFixture second;
    second.Seed().SetString("gamelines_damaged", "seven");
    second.Seed().SetString("gamelines", "eight");
    // The setter is called without GameLine() before it, so keeping the copy must not depend on
    // the caller having read the value first.
    second.User().SetGameLine(6);
    EXPECT_EQ(Copies(second.Store(), "gamelines"), (Strings{"text seven", "text eight"}));
    EXPECT_TRUE(
        nlohmann::json::parse(second.Store().GetString("gamelines_damaged", ""))[0]["time"].is_null());
}

TEST_F(UserInfoTest, DamagedUnlockListIsKeptAside) {
    // The text is valid JSON, but its entries are numbers where area names are needed, so it
    // counts as damaged.
    Seed().SetString("mapunlockskey", "[1,2]");
    EXPECT_EQ(User().MapUnlockKey(), Strings{});
    // The new key goes onto the empty default, and the stored list afterwards holds nothing of the
    // damaged one.
    User().MapUnlock("Lock_4");
    EXPECT_EQ(Copies(Store(), "mapunlockskey"), Strings{"text [1,2]"});
    EXPECT_EQ(Store().GetString("mapunlockskey", ""), "[\"Lock_4\"]");
    EXPECT_EQ(logLines.size(), 1u);
}

TEST(UserInfoTableTest, IntegerListTextsInEveryJsonSpelling) {
    struct Case {
        const char* text;
        Ints expected;
    };
    // Spaces, tabs, line feeds and carriage returns may stand around every part, -0 reads as 0,
    // and both ends of the int range are still accepted. The refused texts above begin one step
    // beyond them.
    const Case cases[] = {
        {"[]", {}},
        {" [ ] ", {}},
        {"[0,-0,7]", {0, 0, 7}},
        {"\t[ 1 ,\n2\r, 4 ]\n", {1, 2, 4}},
        {"[2147483647,-2147483648]", {2147483647, -2147483648}},
    };
    for (const Case& c : cases) {
        UserInfoFixture fresh;
        // The same text goes into all three board lists so that their lengths agree. Otherwise
        // they would be cut to the shortest, which changes the result and logs a line.
        fresh.Seed().SetString("mapblockskey", c.text);
        fresh.Seed().SetString("mapblocksposx", c.text);
        fresh.Seed().SetString("mapblocksposy", c.text);
        EXPECT_EQ(fresh.User().MapBlocksKey(), c.expected) << c.text;
        EXPECT_TRUE(fresh.logLines.empty()) << c.text;
    }
}

TEST_F(UserInfoTest, EmptyListTextReadsAsDefaultWithoutComplaint) {
    // An empty text is treated like a missing value and not like damage, in contrast to "[" or
    // "]", which log a line.
    Seed().SetString("mapblockskey", "");
    Seed().SetString("notmapblockskey", "");
    EXPECT_EQ(User().MapBlocksKey(), Ints{});
    EXPECT_EQ(User().NotMapBlocksKey(), (Ints{-1, -1, -1}));
    EXPECT_TRUE(logLines.empty());
}

// The three board lists describe the same blocks; of lists of different lengths only the blocks
// all three describe are kept, and the cut lists are kept aside before they are overwritten.
TEST_F(UserInfoTest, BoardListsOfDifferentLengthsKeepTheCommonPrefix) {
    // The lengths are 3, 2 and 4, so two blocks are left: value 1 at (0, 0) and value 2 at (1, 0).
    Seed().SetString("mapblockskey", "[1,2,4]");
    Seed().SetString("mapblocksposx", "[0,1]");
    Seed().SetString("mapblocksposy", "[0,0,2,5]");
    UserInfo& user = User();
    // The y list is asked for first on purpose: whichever list is read first has to bring the
    // other two to the same length.
    EXPECT_EQ(user.MapBlocksPos_Y(), (Ints{0, 0}));
    EXPECT_EQ(user.MapBlocksKey(), (Ints{1, 2}));
    EXPECT_EQ(user.MapBlocksPos_X(), (Ints{0, 1}));
    // One line for each list that was cut. The x list already had the shortest length and causes
    // none.
    EXPECT_EQ(logLines.size(), 2u);

    user.MapBlocksChange(std::vector<FakeBlock>{{1, {0, 0}}});
    EXPECT_EQ(Copies(Store(), "mapblockskey"), Strings{"text [1,2,4]"});
    // The x list lost nothing, so no copy of it is made.
    EXPECT_FALSE(Store().HasKey("mapblocksposx_damaged"));
    EXPECT_EQ(Copies(Store(), "mapblocksposy"), Strings{"text [0,0,2,5]"});
}

TEST_F(UserInfoTest, ADamagedBoardListEmptiesTheBoard) {
    Seed().SetString("mapblockskey", "[1,2]");
    // The text among the numbers makes this whole list read as empty. The length shared by all
    // three is then 0, so not even the first block, which looks complete, is kept.
    Seed().SetString("mapblocksposx", "[0,\"1\"]");
    Seed().SetString("mapblocksposy", "[0,0]");
    EXPECT_EQ(User().MapBlocksKey(), Ints{});
    EXPECT_EQ(User().MapBlocksPos_X(), Ints{});
    EXPECT_EQ(User().MapBlocksPos_Y(), Ints{});
}

TEST(UserInfoTableTest, WaitingSlotsOfTheWrongLengthKeepWhatFits) {
    struct Case {
        const char* text;
        Ints expected;
    };
    // Short lists are filled up with -1 and long ones lose their tail, so the result always has
    // three entries.
    const Case cases[] = {
        {"[4]", {4, -1, -1}},
        {"[]", {-1, -1, -1}},
        {"[4,8,16,32]", {4, 8, 16}},
    };
    for (const Case& c : cases) {
        UserInfoFixture fresh;
        fresh.Seed().SetString("notmapblockskey", c.text);
        EXPECT_EQ(fresh.User().NotMapBlocksKey(), c.expected) << c.text;
        fresh.User().NotMapBlocksChange({1, 1, 1});
        // Every case expects a copy, even "[]", where no value was lost: a stored list of the
        // wrong length is kept before it is overwritten.
        EXPECT_EQ(Copies(fresh.Store(), "notmapblockskey"), Strings{std::string("text ") + c.text});
    }
}

// Registering calls the new listener once at once with the current value; a change calls every
// listener in registration order, and only then writes the values.
TEST_F(UserInfoTest, CoinListenersRunInOrderBeforeTheWrite) {
    UserInfo& user = User();
    // The listeners write into the list that the store writes to, and this makes their order
    // relative to the writes visible. They take a float although the balance is a double, which is
    // exact for the amounts used here.
    user.RegisterCoinChange([this](float v) { events.push_back("coin A " + std::to_string(int(v))); });
    user.RegisterCoinChange([this](float v) { events.push_back("coin B " + std::to_string(int(v))); });
    user.RegisterTotalCoinChange([this](float v) { events.push_back("total A " + std::to_string(int(v))); });
    EXPECT_EQ(events, (Strings{"coin A 2000", "coin B 2000", "total A 2000"}));
    // Drops the calls made at registration, so that the next comparison shows only the change.
    events.clear();

    user.UserCoinChange(150.0f, true);
    // The balance and the total reach the store in one transaction, after every listener.
    EXPECT_EQ(events, (Strings{"coin A 2150", "coin B 2150", "total A 2150", "begin", "write coin",
                               "write totalcoin", "commit"}));
    events.clear();

    // With false the total is neither changed nor announced nor written. Only one value goes to
    // the store, so no transaction is opened.
    user.UserCoinChange(-100.0f, false);
    EXPECT_EQ(events, (Strings{"coin A 2050", "coin B 2050", "write coin"}));
    EXPECT_EQ(user.TotalCoin(), 2150.0f);
    EXPECT_EQ(Store().GetFloat("coin", 0), 2050.0f);
    EXPECT_EQ(Store().GetFloat("totalcoin", 0), 2150.0f);
}

// Balances past the point where a 32-bit float can add a coin keep every payout, in memory and in the
// store, and a new run reads them back to the last bit.
TEST(UserInfoTableTest, LargeBalancesKeepSmallChanges) {
    struct Case {
        double start;
        double change;
        double after;
    };
    // 32-bit floats just above 16777216, which is 2^24, lie 2 apart, so adding 0.7 would change
    // nothing. At 2000000000 they lie 128 apart and the quarter coin would vanish.
    const Case cases[] = {
        {16777216.0, 0.7, 16777216.7},
        {100000000.0, 1.3, 100000001.3},
        {2000000000.0, 0.25, 2000000000.25},
        {4294967296.0, 1.0, 4294967297.0},  // beyond the 32-bit integers
    };
    for (const Case& c : cases) {
        UserInfoFixture fresh;
        fresh.Seed().SetDouble("coin", c.start);
        fresh.Seed().SetDouble("totalcoin", c.start);
        UserInfo& user = fresh.User();
        double heard = 0;
        user.RegisterCoinChange([&](double v) { heard = v; });
        user.UserCoinChange(c.change, true);
        // EXPECT_DOUBLE_EQ allows a few units in the last place, since a computed sum and the
        // decimal literal may round differently. Between the listener, the object and the next run
        // the test demands exact equality, because there the same value is only passed on.
        EXPECT_DOUBLE_EQ(user.Coin(), c.after) << c.start;
        EXPECT_DOUBLE_EQ(user.TotalCoin(), c.after) << c.start;
        EXPECT_EQ(heard, user.Coin()) << "listeners hear the full balance";
        UserInfo nextRun(fresh.Store());
        EXPECT_EQ(nextRun.Coin(), user.Coin()) << c.start;
        EXPECT_EQ(nextRun.TotalCoin(), user.TotalCoin()) << c.start;
        // A price paid from such a balance leaves exactly the rest.
        EXPECT_TRUE(user.CoinCost(10000000.0f));
        // `after` includes the small payout, so this also shows that paying a large price does not
        // swallow it.
        EXPECT_DOUBLE_EQ(user.Coin(), c.after - 10000000.0) << c.start;
    }
}

// Balances stored as 32-bit floats by earlier runs read as the same number.
TEST_F(UserInfoTest, BalancesStoredAs32BitFloatsReadTheSame) {
    Seed().SetFloat("coin", 16777216.0f);
    Seed().SetFloat("totalcoin", 0.1f);
    EXPECT_EQ(User().Coin(), 16777216.0);
    // 0.1f widened to a double is about 0.10000000149 and not 0.1. The stored number has to come
    // back as it was and not be turned into the nearer decimal.
    EXPECT_EQ(User().TotalCoin(), static_cast<double>(0.1f));
    User().UserCoinChange(0.5, true);
    // 16777216.5 does not fit into a 32-bit float, so the value must have been written in 64 bits
    // even though it was read from 32.
    EXPECT_EQ(Store().GetDouble("coin", 0), 16777216.5);
    // The store reports the same type for both widths, so the type of the key stays as it was when
    // the width grows.
    EXPECT_EQ(Store().TypeOf("coin"), engine::PrefType::Float);
}

TEST_F(UserInfoTest, RegistrationLoadsAndReportsTheStoredValue) {
    Seed().SetFloat("coin", 777.0f);
    Seed().SetFloat("totalcoin", 8888.0f);
    Seed().SetString("mapunlockskey", "[\"Lock_2\"]");
    float coin = 0, total = 0;
    Strings keys;
    // No getter has been called yet. Registering alone must load the stored value, or the listener
    // would be told the default 2000.
    User().RegisterCoinChange([&](float v) { coin = v; });
    User().RegisterTotalCoinChange([&](float v) { total = v; });
    User().RegisterMapUnlockCall([&](const Strings& k) { keys = k; });
    EXPECT_EQ(coin, 777.0f);
    EXPECT_EQ(total, 8888.0f);
    EXPECT_EQ(keys, Strings{"Lock_2"});
    EXPECT_TRUE(events.empty());
}

TEST(UserInfoTableTest, CoinCost) {
    struct Case {
        const char* what;
        float cost;
        bool paid;
        float coinAfter;
        Strings events;
    };
    // A price of nothing still counts as paid, and it tells the listeners and writes the unchanged
    // balance. NaN compares false with every balance, so a check that only refused larger prices
    // would let it through; it has to be refused without an event.
    const Case cases[] = {
        {"exactly the balance", 2000.0f, true, 0.0f, {"coin 0", "write coin"}},
        {"one more than the balance", 2001.0f, false, 2000.0f, {}},
        {"nothing", 0.0f, true, 2000.0f, {"coin 2000", "write coin"}},
        {"part of it", 1999.5f, true, 0.5f, {"coin 0.5", "write coin"}},
        {"not a number", std::nanf(""), false, 2000.0f, {}},
    };
    for (const Case& c : cases) {
        UserInfoFixture fresh;
        UserInfo& user = fresh.User();
        user.RegisterCoinChange([&](float v) {
            char text[32];
            // %g leaves out trailing zeros, so 2000 prints as "2000" and one half as "0.5", which
            // keeps the expected texts short and exact.
            std::snprintf(text, sizeof text, "coin %g", static_cast<double>(v));
            fresh.events.emplace_back(text);
        });
        // Spending must not touch the total. If it did, a "total" line would appear among the
        // events, and none of the cases expects one.
        user.RegisterTotalCoinChange([&](float) { fresh.events.emplace_back("total"); });
        fresh.events.clear();
        EXPECT_EQ(user.CoinCost(c.cost), c.paid) << c.what;
        EXPECT_EQ(user.Coin(), c.coinAfter) << c.what;
        EXPECT_EQ(user.TotalCoin(), 2000.0f) << c.what;
        EXPECT_EQ(fresh.events, c.events) << c.what;
    }
}

// The four purchase counters share one rule: add one, tell the listeners, write.
TEST(UserInfoTableTest, CounterSteps) {
    using Register = UserInfo::ListenerToken (UserInfo::*)(UserInfo::Listener);
    using Step = void (UserInfo::*)();
    using Read = int (UserInfo::*)();
    // Pointers to members let one loop body serve all four counters, so a difference in their
    // behaviour cannot hide in copied test code.
    struct Case {
        const char* key;
        Register reg;
        Step step;
        Read read;
    };
    // The names do not always match across a row: BlockMoneyMoreAddChange raises the count that
    // BlockMoneyIncomeBuyCount returns, stored under "blockmoneymoreaddcount".
    const Case cases[] = {
        {"cmncoinbuyblockcount", &UserInfo::RegisterCmnCoinBuyBlockCountChangeCall,
         &UserInfo::CmnCoinBuyBlockCountChange, &UserInfo::CmnCoinBuyBlockCount},
        {"blockmoneymoreaddcount", &UserInfo::RegisterBlockMoreIncomeBuyCountCall,
         &UserInfo::BlockMoneyMoreAddChange, &UserInfo::BlockMoneyIncomeBuyCount},
        {"autoclickspeedbuycount", &UserInfo::RegisterAutoClickSpeedBuyCountCall,
         &UserInfo::AutoClickSpeedBuyCountAdd, &UserInfo::AutoClickSpeedBuyCount},
        {"offlineearningbuycount", &UserInfo::RegisterOfflineEarningBuyCountCall,
         &UserInfo::OfflineEarningBuyCountAdd, &UserInfo::OfflineEarningBuyCount},
    };
    for (const Case& c : cases) {
        UserInfoFixture fresh;
        fresh.Seed().SetInt(c.key, 4);  // the step must load the stored count first
        UserInfo& user = fresh.User();
        (user.*c.reg)([&] { fresh.events.push_back("A " + std::to_string((user.*c.read)())); });
        (user.*c.reg)([&] { fresh.events.push_back("B"); });
        // Both listeners are called once while registering, and the first one already reads the
        // stored 4 through the getter.
        EXPECT_EQ(fresh.events, (Strings{"A 4", "B"})) << c.key;
        fresh.events.clear();
        (user.*c.step)();
        // Listener A reads 5 through the getter during its call, so the count must go up in memory
        // before the listeners run, while the store is written after them.
        EXPECT_EQ(fresh.events, (Strings{"A 5", "B", std::string("write ") + c.key})) << c.key;
        EXPECT_EQ(fresh.Store().GetInt(c.key, 0), 5) << c.key;
        // An unregistered listener hears no more steps; one that unregisters itself during its
        // call is heard that once; the others keep hearing.
        UserInfo::ListenerToken c_token = (user.*c.reg)([&] { fresh.events.push_back("C"); });
        // Declared on its own because the listener refers to it. Registering calls the listener at
        // once, before the assignment, so that first Unregister() finds an empty token and D stays
        // registered. In the next step the token is set, and D is heard once and then removes
        // itself.
        UserInfo::ListenerToken d_token;
        d_token = (user.*c.reg)([&] {
            fresh.events.push_back("D");
            d_token.Unregister();
        });
        c_token.Unregister();
        // Clears away the calls that C and D received at registration.
        fresh.events.clear();
        (user.*c.step)();
        (user.*c.step)();
        // Two steps take the count from 5 to 7. D appears only in the first and C in neither, and
        // B is still called after others have left the list.
        EXPECT_EQ(fresh.events, (Strings{"A 6", "B", "D", std::string("write ") + c.key, "A 7", "B",
                                         std::string("write ") + c.key}))
            << c.key;
    }
}

TEST_F(UserInfoTest, MapUnlock) {
    UserInfo& user = User();
    Strings heard;
    int calls = 0;
    user.RegisterMapUnlockCall([&](const Strings& keys) {
        heard = keys;
        ++calls;
    });
    // Registering calls the listener at once, here with the empty list of a new installation.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(heard, Strings{});

    user.MapUnlock("Lock_4");
    user.MapUnlock("Lock_0");
    // One call at registration and one for each of the two unlocks.
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(heard, (Strings{"Lock_4", "Lock_0"}));
    EXPECT_EQ(Store().GetString("mapunlockskey", ""), "[\"Lock_4\",\"Lock_0\"]");
    events.clear();

    user.MapUnlock("Lock_4");  // already unlocked: no listener, no write
    EXPECT_EQ(calls, 3);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(user.MapUnlockKey(), (Strings{"Lock_4", "Lock_0"}));
}

TEST_F(UserInfoTest, MapUnlockOfAStoredKeyChangesNothing) {
    Seed().SetString("mapunlockskey", "[\"Lock_2\"]");
    // Nothing was read before, so the call must load the stored list to find that Lock_2 is
    // already in it. Without that the key would be added and written again.
    User().MapUnlock("Lock_2");
    EXPECT_TRUE(events.empty());
}

TEST_F(UserInfoTest, MapBlocksChangeSavesParallelLists) {
    // The seeded blocks must vanish completely, because each save replaces the lists and adds
    // nothing to them.
    Seed().SetString("mapblockskey", "[64,64]");
    Seed().SetString("mapblocksposx", "[0,0]");
    Seed().SetString("mapblocksposy", "[0,0]");
    // The third position has fractions, which are cut off and not rounded: 4.9 becomes 4 and 6.99
    // becomes 6. Rounding would move the block to another cell.
    const std::vector<FakeBlock> blocks = {{1, {0, 0}}, {8, {3, 2}}, {2, {4.9f, 6.99f}}};
    User().MapBlocksChange(blocks);
    EXPECT_EQ(events, (Strings{"write mapblockskey", "write mapblocksposx", "write mapblocksposy"}));
    EXPECT_EQ(Store().GetString("mapblockskey", ""), "[1,8,2]");
    EXPECT_EQ(Store().GetString("mapblocksposx", ""), "[0,3,4]");
    EXPECT_EQ(Store().GetString("mapblocksposy", ""), "[0,2,6]");
    // The lists in memory must follow the save too, or a later read in the same run would still
    // show the old board.
    EXPECT_EQ(User().MapBlocksKey(), (Ints{1, 8, 2}));

    // Pointers to blocks serve as well; an empty board is stored as an empty array.
    FakeBlock one{16, {5, 1}};
    User().MapBlocksChange(std::vector<const FakeBlock*>{&one});
    EXPECT_EQ(Store().GetString("mapblocksposx", ""), "[5]");
    User().MapBlocksChange(std::vector<FakeBlock>{});
    // An empty board is written as "[]", so it replaces the earlier blocks in the store and does
    // not leave them there.
    EXPECT_EQ(Store().GetString("mapblockskey", ""), "[]");
}

TEST_F(UserInfoTest, WaitingSlotsAreStoredOnlyWhenTheyChange) {
    EXPECT_EQ(User().NotMapBlocksKey(), (Ints{-1, -1, -1}));
    // Asking for the slots fills in the default in memory but must not store it.
    EXPECT_FALSE(Store().HasKey("notmapblockskey"));
    User().NotMapBlocksChange({2, -1, 1});
    EXPECT_EQ(Store().GetString("notmapblockskey", ""), "[2,-1,1]");
    EXPECT_EQ(User().NotMapBlocksKey(), (Ints{2, -1, 1}));
}

TEST_F(UserInfoTest, PlainSettersWriteAtOnceAndTellNobody) {
    UserInfo& user = User();
    int told = 0;
    user.RegisterCoinChange([&](float) { ++told; });
    user.RegisterMapUnlockCall([&](const Strings&) { ++told; });
    // Both registrations have already called their listeners once, so the counter starts again
    // from 0.
    told = 0;
    events.clear();
    user.SetGameLine(6);
    user.SetUserMergeMax(512);
    user.SetMergeAdBlockValue(256);
    user.SetBlockMoneyIncomeFree(0);
    user.SetAutoClickSpeedFree(0);
    EXPECT_EQ(told, 0);
    // One write for each call, in the order of the calls, shows that the setters hold nothing back
    // for later.
    EXPECT_EQ(events, (Strings{"write gamelines", "write mergemaxvalue", "write mergeadblockvalue",
                               "write blockmoneymorefree", "write autoclickspeedfree"}));
    EXPECT_EQ(user.GameLine(), 6);
    EXPECT_EQ(Store().GetInt("mergeadblockvalue", 0), 256);
    // -1 is a valid value for this setting and not its not-read marker, so it must come back
    // unchanged after being set.
    user.SetMergeAdBlockValue(-1);
    EXPECT_EQ(user.MergeAdBlockValue(), -1);
}

// A listener may register another listener, or change coins again, while it is being called.
TEST_F(UserInfoTest, ListenersMayRegisterAndChangeDuringACall) {
    UserInfo& user = User();
    int lateCalls = 0;
    bool registered = false;
    user.RegisterCoinChange([&](float v) {
        // The call made at registration brings 2000 and does not match. The flag keeps the block
        // from running a second time if the same balance is ever announced again.
        if (v == 2010.0f && !registered) {
            registered = true;
            // 64 additions in the middle of the walk are enough to make a growing container move
            // its elements, so a walk that held on to their old places would break here.
            for (int i = 0; i < 64; ++i) user.RegisterCoinChange([&](float) { ++lateCalls; });
        }
    });
    user.UserCoinChange(10.0f, false);
    EXPECT_EQ(lateCalls, 64);  // once each at registration, not again in the same walk
    user.UserCoinChange(1.0f, false);
    // The second change reaches all 64 late listeners once more, 64 + 64 = 128.
    EXPECT_EQ(lateCalls, 128);
    EXPECT_EQ(Store().GetFloat("coin", 0), 2011.0f);
}

TEST(KeysHelperTest, NoTwoFeaturesShareAKey) {
    // The keys are held as string_view, so the comparison looks at their characters and not at
    // their addresses. The list is kept by hand: a key is checked only if it is entered here.
    const std::string_view keys[] = {
        KeysHelper::KEY_PlayerCoins,
        KeysHelper::KEY_TotalCoins,
        KeysHelper::KEY_GameLines,
        KeysHelper::KEY_MapUnlocksKey,
        KeysHelper::KEY_MapBlocksKey,
        KeysHelper::KEY_MapBlocksPosX,
        KeysHelper::KEY_MapBlocksPosY,
        KeysHelper::KEY_NotMapBlocksKey,
        KeysHelper::KEY_CmnCoinBuyBlockCountKey,
        KeysHelper::KEY_MergeMaxValue,
        KeysHelper::KEY_MergeAdBlockValue,
        KeysHelper::KEY_BlockMoneyMoreAddCount,
        KeysHelper::KEY_BlockMoneyMoreFree,
        KeysHelper::KEY_AutoClickSpeedBuyCount,
        KeysHelper::KEY_AutoClickSpeedFree,
        KeysHelper::KEY_OfflineEarningBuyCount,
        KeysHelper::KEY_RobotFingerTime,
        KeysHelper::KEY_OfflineTimeStamp,
        KeysHelper::KEY_Day,
        KeysHelper::PLAYER_AD_REVENUE,
    };
    for (std::size_t i = 0; i < std::size(keys); ++i) {
        // Starting at i + 1 compares each pair once and no key with itself, which for these 20
        // keys makes 190 comparisons.
        for (std::size_t j = i + 1; j < std::size(keys); ++j) EXPECT_NE(keys[i], keys[j]);
    }
}

}  // namespace
}  // namespace game
