// The player's record as one export text: what goes out comes back bit for bit, and a text that is
// damaged or describes a record the game cannot use is refused as a whole.
#include "game/core/SaveRecord.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "engine/store/MemoryPreferenceStore.h"
#include "engine/store/PackedText.h"

namespace game {
namespace {

using Json = nlohmann::json;

// Gives the raw bit pattern of a double, so that two values compare equal only when every bit
// agrees. A plain == would take 0.0 and -0.0 for the same and would never match a NaN with itself.
std::uint64_t Bits(double d) {
    std::uint64_t b;
    std::memcpy(&b, &d, sizeof b);
    return b;
}

// A record with a value of every kind: a 64-bit balance no 32-bit float can hold, 32-bit reals,
// an unlocked area with a block on it, a block in the row a bought expansion opened, waiting slots.
void FillRecord(engine::PreferenceStore& s) {
    // Near 100000000 neighbouring 32-bit floats lie 8 apart, so a path through float anywhere
    // would turn this into 100000000 and fail the bit comparison.
    s.SetDouble("coin", 100000000.1);
    s.SetDouble("totalcoin", 250000000.75);
    // With 6 here the row y = 6 is open. The block at (0, 6) below depends on it, and the refusal
    // table sets this to 5 to make that block illegal.
    s.SetInt("gamelines", 6);
    s.SetString("mapunlockskey", R"(["Lock_4"])");
    // 4 on (0..2, 0); 2 on (3..4, 0); 1 on (0, 6), the bought row; 8 on (2, 1), (3, 1), (2, 2), inside
    // Lock_4.
    s.SetString("mapblockskey", "[4,2,1,8]");
    // The three board lists are read by index: entry 1 is the value 2 with its base cell at x = 3,
    // y = 0, and it also covers (4, 0).
    s.SetString("mapblocksposx", "[0,3,0,2]");
    s.SetString("mapblocksposy", "[0,0,6,1]");
    // There must be exactly three entries, and -1 is allowed among them beside real block values.
    s.SetString("notmapblockskey", "[2,-1,16]");
    s.SetInt("cmncoinbuyblockcount", 17);
    s.SetInt("mergemaxvalue", 16);
    s.SetInt("mergeadblockvalue", -1);
    s.SetInt("blockmoneymorefree", 0);
    s.SetInt("autoclickspeedbuycount", 3);
    // 32-bit floats of this size lie 128 apart, and this number is a multiple of 128, so it is
    // held exactly.
    s.SetFloat("offlinetimestamp", 1735084800.0f);
    s.SetFloat("player_ad_revenue", 0.37f);
    s.SetString("playercreatetime", "1735000000000");
    s.SetInt("playercreatetime_two_log", 1);
    s.SetInt("gamesound", 0);
    // The two escaped bytes form one letter in UTF-8, which makes the export carry more than plain
    // ASCII.
    s.SetString("userplayfabname", "J\xc3\xbcrgen");
    s.SetString("noviceguidance", "[1,2,3]");
    // A copy under a known key plus "_damaged" belongs to the record and is exported, while the
    // refusal table shows that the same ending on an unknown key is turned down.
    s.SetString("mapblockskey_damaged", R"([{"time":null,"type":"text","value":"[1,2"}])");
    s.SetDouble("stattimeplayed", 3725.25);
    s.SetInt("statblocksmerged", 57);
    s.SetInt("statvideoswatched", 12);
    s.SetDouble("statofflineearned", 4200.5);
}

TEST(SaveRecordTest, AnExportReadIntoAnotherStoreGivesTheSameRecord) {
    engine::MemoryPreferenceStore from;
    FillRecord(from);
    std::vector<std::string> leftOut;
    const std::string text = SaveRecord::Export(from, &leftOut);
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(leftOut.empty()) << leftOut.front();
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(text.rfind("quorbital-save/1:", 0), 0u);

    engine::MemoryPreferenceStore to;
    to.SetDouble("coin", 5.0);
    to.SetInt("stray", 1);  // replaced: the import is the whole store afterwards
    Json record;
    std::string error;
    // This is an ASSERT because applying a record that was not read would make the comparisons
    // below meaningless.
    ASSERT_TRUE(SaveRecord::Read(text, record, error)) << error;
    SaveRecord::Apply(record, to);

    // Comparing the whole key lists catches both a key lost on the way and one such as "stray"
    // that survived the import.
    EXPECT_EQ(to.Keys(), from.Keys());
    for (const std::string& key : from.Keys()) {
        SCOPED_TRACE(key);
        ASSERT_EQ(to.TypeOf(key), from.TypeOf(key));
        // Each key goes through all three getters whatever its type. A getter that does not fit
        // must still give the same answer from both stores, and the unusual defaults make a value
        // missing on one side stand out.
        EXPECT_EQ(to.GetInt(key, -9), from.GetInt(key, -9));
        EXPECT_EQ(Bits(to.GetDouble(key, -9)), Bits(from.GetDouble(key, -9)));
        EXPECT_EQ(to.GetString(key, "?"), from.GetString(key, "?"));
    }
    EXPECT_EQ(Bits(to.GetDouble("coin")), Bits(100000000.1));
    EXPECT_EQ(to.GetFloat("player_ad_revenue"), 0.37f);
    EXPECT_EQ(to.GetString("mapblocksposy"), "[0,0,6,1]");
    EXPECT_EQ(to.GetDouble("stattimeplayed"), 3725.25);
    EXPECT_EQ(to.GetInt("statblocksmerged"), 57);
}

TEST(SaveRecordTest, ValuesTheGameCannotUseAreLeftOutOfAnExportAndNamed) {
    engine::MemoryPreferenceStore from;
    // JSON has no form for NaN. The next lines add a text where a number belongs, a key the game
    // does not know and bytes that are not valid UTF-8, so each is left out for a different
    // reason.
    from.SetDouble("coin", std::nan(""));
    from.SetString("gamelines", "6");
    from.SetInt("somebodyelses", 1);
    from.SetString("userplayfabname", "\xff\xfe");
    // The 2 needs (6, 0) and (7, 0): off the board. The slots stay, being sound on their own.
    from.SetString("mapblockskey", "[1,2]");
    // The second block has its base at x = 6 and would need x = 7 too. The board lists are only
    // valid together, so this one block takes all three lists out of the export.
    from.SetString("mapblocksposx", "[0,6]");
    from.SetString("mapblocksposy", "[0,0]");
    from.SetString("notmapblockskey", "[1,1,1]");
    from.SetInt("mergemaxvalue", 8);
    std::vector<std::string> leftOut;
    Json record;
    std::string error;
    ASSERT_TRUE(SaveRecord::Read(SaveRecord::Export(from, &leftOut), record, error)) << error;
    EXPECT_EQ(record, Json::parse(R"({"mergemaxvalue":8,"notmapblockskey":[1,1,1]})"));
    // Four single values and the three board lists make seven lines.
    ASSERT_EQ(leftOut.size(), 7u);
    // The messages are joined into one text so that the check depends on the names in them and not
    // on their order.
    std::string all;
    for (const std::string& line : leftOut) all += line + "\n";
    for (const char* name : {"\"coin\"", "\"gamelines\"", "\"somebodyelses\"", "\"userplayfabname\"",
                             "\"mapblockskey\"", "\"mapblocksposx\"", "\"mapblocksposy\""})
        EXPECT_NE(all.find(name), std::string::npos) << name << " in\n" << all;
}

// The members of a sound record, one of them changed.
std::string WithChange(const std::function<void(Json&)>& change) {
    // Exports a sound record, changes the parsed JSON and packs it again. The packing is therefore
    // intact, and a refusal can only come from the changed member.
    engine::MemoryPreferenceStore from;
    FillRecord(from);
    Json record;
    std::string error;
    // EXPECT is used because ASSERT returns without a value, which does not compile in a function
    // that returns a string.
    EXPECT_TRUE(SaveRecord::Read(SaveRecord::Export(from), record, error)) << error;
    change(record);
    return engine::PackText("quorbital-save", 1, record.dump());
}

TEST(SaveRecordTest, ARecordTheGameCannotUseIsRefusedWithItsReason) {
    // `reason` is only a fragment, so the wording around it can change while the test still pins
    // down which rule refused the text.
    struct Case {
        const char* what;
        std::string text;
        const char* reason;  // a part of the message
    };
    // Each row made by WithChange breaks one rule of the filled record. Moving the 2 to x = 2 puts
    // it on (2, 0), which the 4 already covers, and at x = 6 it would need x = 7. 4294967296 is
    // 2^32 and would become 0 if cut to 32 bits, and 1e39 lies above the largest 32-bit float,
    // about 3.4e38. NaN, 1e999 and the broken texts are packed by hand, because dumping a Json
    // value cannot produce them.
    const Case cases[] = {
        {"a newer format", engine::PackText("quorbital-save", 2, "{}"), "format version 2"},
        {"not JSON", engine::PackText("quorbital-save", 1, "{\"coin\":"), "not JSON"},
        {"not an object", engine::PackText("quorbital-save", 1, "[1,2]"), "not a JSON object"},
        {"NaN is no JSON", engine::PackText("quorbital-save", 1, R"({"coin":NaN})"), "not JSON"},
        {"an unknown key", WithChange([](Json& r) { r["coins"] = 5; }), "unknown key \"coins\""},
        {"a copy of an unknown key", WithChange([](Json& r) { r["coins_damaged"] = "x"; }), "unknown key"},
        {"a text for a number", WithChange([](Json& r) { r["coin"] = "2000"; }), "\"coin\" is not a number"},
        {"a real for an integer", WithChange([](Json& r) { r["gamelines"] = 6.5; }),
         "\"gamelines\" is not a whole"},
        {"an integer past 32 bits", WithChange([](Json& r) { r["cmncoinbuyblockcount"] = 4294967296LL; }),
         "not a whole number"},
        {"a number for a text", WithChange([](Json& r) { r["userplayfabname"] = 7; }), "is not a text"},
        {"a balance past any real", engine::PackText("quorbital-save", 1, R"({"coin":1e999})"), "not JSON"},
        {"a 32-bit real past its range", WithChange([](Json& r) { r["player_ad_revenue"] = 1e39; }),
         "too large"},
        {"a negative total", WithChange([](Json& r) { r["totalcoin"] = -1.0; }), "negative"},
        {"a count below zero", WithChange([](Json& r) { r["autoclickspeedbuycount"] = -1; }), "outside 0"},
        {"negative time played", WithChange([](Json& r) { r["stattimeplayed"] = -5.0; }), "negative"},
        {"merges below zero", WithChange([](Json& r) { r["statblocksmerged"] = -1; }), "outside 0"},
        {"a text for the videos watched", WithChange([](Json& r) { r["statvideoswatched"] = "12"; }),
         "not a whole"},
        {"negative offline earnings", WithChange([](Json& r) { r["statofflineearned"] = -0.5; }), "negative"},
        {"rows past the board", WithChange([](Json& r) { r["gamelines"] = 8; }), "outside 5 to 7"},
        {"a list that is a text", WithChange([](Json& r) { r["mapblockskey"] = "[4,2,1,8]"; }), "not a list"},
        {"a list of reals", WithChange([](Json& r) { r["mapblocksposx"][1] = 3.5; }), "not a whole number"},
        {"a board list missing", WithChange([](Json& r) { r.erase("mapblocksposy"); }), "come only together"},
        {"board lists of different lengths", WithChange([](Json& r) { r["mapblockskey"].push_back(1); }),
         "different lengths"},
        {"a value that is no block", WithChange([](Json& r) { r["mapblockskey"][2] = 3; }),
         "which is no block"},
        {"a block off the board", WithChange([](Json& r) { r["mapblocksposx"][1] = 6; }), "not an open cell"},
        {"a block in a row not bought", WithChange([](Json& r) { r["gamelines"] = 5; }), "not an open cell"},
        {"a block under a lock", WithChange([](Json& r) { r["mapunlockskey"] = Json::array(); }),
         "not an open cell"},
        {"overlapping blocks", WithChange([](Json& r) { r["mapblocksposx"][1] = 2; }), "not an open cell"},
        {"an unknown area", WithChange([](Json& r) { r["mapunlockskey"].push_back("Lock_9"); }),
         "names no area \"Lock_9\""},
        {"an area twice", WithChange([](Json& r) { r["mapunlockskey"].push_back("Lock_4"); }), "twice"},
        {"two waiting slots", WithChange([](Json& r) { r["notmapblockskey"].erase(2); }), "not 3"},
        {"a waiting block that is no block", WithChange([](Json& r) { r["notmapblockskey"][0] = 6; }),
         "which is no block"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Json record;
        std::string error;
        EXPECT_FALSE(SaveRecord::Read(c.text, record, error));
        // Checking the reason as well as the refusal keeps a case from passing because some other
        // rule turned it down first.
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

// Random damage of every kind a paste or a file can suffer; each is refused and changes nothing.
TEST(SaveRecordTest, AThousandDamagedTextsAreAllRefused) {
    engine::MemoryPreferenceStore from;
    FillRecord(from);
    const std::string text = SaveRecord::Export(from);
    const std::string printable =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=:-_!.{}\"";
    // The fixed seed makes every run with the same standard library repeat the same damage, so a
    // failing round can be reproduced by its number.
    std::mt19937 random(20261224);
    // Returns an index from 0 to n - 1. n must not be 0, because n - 1 would wrap round to the
    // largest size.
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };

    engine::MemoryPreferenceStore target;
    // The target starts with one known value, so an import that slipped through would show at the
    // end.
    target.SetDouble("coin", 7.5);
    for (int round = 0; round < 1000; ++round) {
        std::string damaged = text;
        // The remainder spreads the 1000 rounds evenly, 200 for each kind of damage.
        switch (round % 5) {
            case 0: {  // one character replaced by another
                const std::size_t at = pick(damaged.size());
                char c;
                // Draws again until the character differs from the old one, otherwise the text
                // could stay undamaged.
                do c = printable[pick(printable.size())];
                while (c == damaged[at]);
                damaged[at] = c;
                break;
            }
            case 1:  // cut off
                // The new length is at most size - 1, so at least one character is lost, and it
                // can be 0, which tests the empty text.
                damaged.resize(pick(damaged.size()));
                break;
            case 2:  // one character lost
                damaged.erase(pick(damaged.size()), 1);
                break;
            case 3: {  // a stretch written twice
                // The stretch is 1 to 12 characters long. Near the end substr returns only what is
                // left, which is at least one character because `at` lies inside the text.
                const std::size_t at = pick(damaged.size()), length = 1 + pick(12);
                damaged.insert(at, damaged.substr(at, length));
                break;
            }
            case 4: {  // several characters replaced
                // Flipping the lowest bit twice at the same place restores the character, so four
                // picks can cancel out and leave the text as it was.
                for (int k = 0; k < 4; ++k) damaged[pick(damaged.size())] ^= 0x01;
                break;
            }
        }
        // Only the bit flips can lead here, and an undamaged text would rightly be accepted.
        if (damaged == text) continue;
        Json record;
        std::string error;
        const bool accepted = SaveRecord::Read(damaged, record, error);
        EXPECT_FALSE(accepted) << "round " << round << ": " << damaged;
        // An accepted text is applied on purpose, so that the check of the target after the loop
        // also shows what it would have changed.
        if (accepted) SaveRecord::Apply(record, target);
        // A refusal without a message would leave the player without a reason, so each one must
        // fill `error`.
        EXPECT_FALSE(error.empty()) << "round " << round;
    }
    EXPECT_EQ(target.Keys(), std::vector<std::string>{"coin"});
    EXPECT_EQ(target.GetDouble("coin"), 7.5);
}

}  // namespace
}  // namespace game
