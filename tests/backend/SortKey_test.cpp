// The leaderboard sort key: its text for a value, and the value read back from that text.
#include "backend/store/SortKey.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace backend::test {
namespace {

TEST(SortKey, KeysSpellTheValueAndReadItBack) {
    struct Case {
        int32_t value;
        int64_t sequence;
        const char* key;
    };
    // A key is eight hex digits of INT32_MAX minus the value, sixteen of the sequence, then the
    // player id. For 1000 and 42 that is 7FFFFFFF - 3E8 = 7FFFFC17, then 2A padded with zeros.
    // Negative values run on past 7FFFFFFF, so -1 gives 80000000 and INT32_MIN gives FFFFFFFF.
    const Case cases[] = {
        {INT32_MAX, 0, "000000000000000000000000P1"},
        {INT32_MAX - 1, 1, "000000010000000000000001P1"},
        {1000, 42, "7FFFFC17000000000000002AP1"},
        {1, 7, "7FFFFFFE0000000000000007P1"},
        {0, 0x123456789ABCDEF, "7FFFFFFF0123456789ABCDEFplayer-0"},
        {-1, 3, "800000000000000000000003P1"},
        {-1000, 5, "800003E70000000000000005P1"},
        {-123456789, 9, "875BCD140000000000000009P1"},
        {INT32_MIN + 1, 2, "FFFFFFFE0000000000000002P1"},
        {INT32_MIN, 4, "FFFFFFFF0000000000000004P1"},
    };
    for (const Case& c : cases) {
        const std::string key = c.key;
        // The player id starts after the 8 + 16 digits and has no fixed length.
        const std::string player = key.substr(24);
        EXPECT_EQ(EntryKey(c.value, c.sequence, player), key) << c.value;
        EXPECT_EQ(PlayerOfKey(key), player) << c.value;
        EXPECT_EQ(ValueOfKey(key), c.value) << key;
        EXPECT_EQ(ValueOfKeyText(key.data(), key.size()), c.value) << key;
        // The value alone, as the board walk reads it from the column.
        EXPECT_EQ(ValueOfKeyText(key.data(), 8), c.value) << key;
    }
}

TEST(SortKey, HigherValuesSortFirstThenEarlierSequence) {
    // Fixed-width upper-case hex makes text order equal number order. 5 gives 7FFFFFFA and 4 gives
    // 7FFFFFFB, so the value decides before the later sequence or player id is reached.
    EXPECT_LT(EntryKey(5, 9, "B"), EntryKey(4, 1, "A"));
    EXPECT_LT(EntryKey(0, 0, "Z"), EntryKey(-1, 0, "A"));
    EXPECT_LT(EntryKey(-1, 0, "Z"), EntryKey(INT32_MIN, 0, "A"));
    EXPECT_LT(EntryKey(7, 1, "Z"), EntryKey(7, 2, "A"));
    EXPECT_LT(EntryKey(7, 1, "A"), EntryKey(7, 1, "B"));
}

TEST(SortKey, TextTooShortForAValueReadsAsZero) {
    EXPECT_EQ(ValueOfKeyText(nullptr, 0), 0);
    // Seven digits are one short of a value. The 0 returned looks the same as a real score of 0.
    EXPECT_EQ(ValueOfKeyText("7FFFFC1", 7), 0);
}

}  // namespace
}  // namespace backend::test
