#include "game/foundation/NumberExpand.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "game/foundation/StringUtils.h"
#include "tests/support/TempFolder.h"

namespace game {
namespace {

struct TextCase {
    const char* what;
    std::string actual;
    const char* expected;
};

// The amount texts the player sees: each row is one rule of the shortening.
TEST(NumberExpandTest, AmountTexts) {
    const TextCase cases[] = {
        {"below a thousand stays whole", NumberExpand::ToStandardString(999, false), "999"},
        {"sign flag prefixes +", NumberExpand::ToStandardString(150, true), "+150"},
        {"whole thousands drop the decimal", NumberExpand::ToStandardString(1000, false), "1K"},
        {"sign flag reaches the unit form", NumberExpand::ToStandardString(1500, true), "+1.5K"},
        {"half rounds away from zero", NumberExpand::ToStandardString(1250, false), "1.3K"},
        {"not a whole multiple keeps .0", NumberExpand::ToStandardString(2048, false), "2.0K"},
        {"rounding up may reach the next unit's size", NumberExpand::ToStandardString(999999, false),
         "1000.0K"},
        {"millions", NumberExpand::ToStandardString(1234567, false), "1.2M"},
        {"billions", NumberExpand::ToStandardString(2000000000, false), "2B"},
        {"the largest int", NumberExpand::ToStandardString(std::numeric_limits<int>::max(), false), "2.1B"},
        {"negatives are never shortened", NumberExpand::ToStandardString(-5000, false), "-5000"},
        {"negative with sign flag", NumberExpand::ToStandardString(-5, true), "+-5"},
        {"zero", NumberExpand::ToStandardString(0, false), "0"},

        {"whole float thousands", NumberExpand::ToStandardString(5000.0f, false, true), "5K"},
        {"float with fraction above 1000", NumberExpand::ToStandardString(1234.5f, false, true), "1.2K"},
        {"whole float below 1000", NumberExpand::ToStandardString(12.0f, false, true), "12"},
        {"fraction, keep-decimal", NumberExpand::ToStandardString(12.25f, false, true), "12.3"},
        {"fraction, general text", NumberExpand::ToStandardString(12.25f, false, false), "12.25"},
        {"general text has no trailing zeros", NumberExpand::ToStandardString(100.0f, false, false), "100"},
        {"general text of 12.5", NumberExpand::ToStandardString(12.5f, false, false), "12.5"},
        {"general text of 0.1f", NumberExpand::ToStandardString(0.1f, true, false), "+0.1"},
        {"float billions beyond int", NumberExpand::ToStandardString(3000000000.0f, false, true), "3B"},
        {"float billions beyond int, fraction of unit",
         NumberExpand::ToStandardString(3500000000.0f, false, true), "3.5B"},
        {"float millions with fraction", NumberExpand::ToStandardString(2500000.5f, true, true), "+2.5M"},
        {"negative float stays unshortened", NumberExpand::ToStandardString(-1234.5f, false, true),
         "-1234.5"},
        {"not a number does not crash", NumberExpand::ToStandardString(std::nanf(""), false, true), "NaN"},
    };
    for (const TextCase& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
}

// The one-decimal text first takes the float to seven significant digits, then rounds half away
// from zero; a plain printf("%.1f") gets several of these wrong.
TEST(NumberExpandTest, OneDecimalText) {
    struct Case {
        float value;
        const char* expected;
    };
    const Case cases[] = {
        {1.25f, "1.3"},  // exact half
        {1.05f, "1.1"},  // held as 1.04999995..., seven digits make it 1.050000
        {0.35f, "0.4"},  // held as 0.34999999...
        {1.999f, "2.0"},
        {999.999f, "1000.0"},  // carry through every digit
        {9.96f, "10.0"},
        {0.05f, "0.1"},
        {0.04f, "0.0"},
        {0.0f, "0.0"},
        {-1.25f, "-1.3"},               // away from zero for negatives too
        {-0.04f, "0.0"},                // no "-0.0"
        {123456789.0f, "123456800.0"},  // only seven digits survive
        {2.5e-8f, "0.0"},
    };
    for (const Case& c : cases) EXPECT_EQ(NumberExpand::ToDecimalText(c.value), c.expected) << c.value;
    EXPECT_EQ(NumberExpand::RoundToOneDecimal(1.05f), 1.1f);
    EXPECT_EQ(NumberExpand::RoundToOneDecimal(0.35f), 0.4f);
    EXPECT_EQ(NumberExpand::ToGeneralText(1.0e7f), "1E+07");
    EXPECT_EQ(NumberExpand::ToGeneralText(1234567.0f), "1234567");
    EXPECT_EQ(NumberExpand::ToGeneralText(std::numeric_limits<float>::infinity()), "Infinity");
}

TEST(NumberExpandTest, ToIntMaxKeepOne) {
    struct Case {
        float value;
        int expected;
    };
    const Case cases[] = {
        {3.0f, 0},
        {7.0f, 10},
        {123.0f, 120},
        {999.0f, 1000},
        {1234.0f, 1200},
        {1250.0f, 1300},
        {15678.0f, 15700},
        {987654.0f, 987700},
        {1234567.0f, 1200000},
        {2560000.0f, 2600000},
        {106.0f, 110},                // 1.1 x 100 lands just above 110
        {2500000000.0f, 2147483647},  // saturates
        {3.0e9f, 2147483647},
        {std::numeric_limits<float>::infinity(), 2147483647},
        {std::nanf(""), 0},
        {0.0f, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(NumberExpand::ToIntMaxKeepOne(c.value), c.expected) << c.value;
}

// With a unit of 100 the truncated result is moved to the nearest ten.
TEST(NumberExpandTest, ToIntMaxKeepOneNearestTen) {
    struct Case {
        float value;
        float unit;
        int expected;
    };
    const Case cases[] = {
        {210.0f, 100.0f, 210},                             // 2.1f x 100 is 209.99998, truncated to 209
        {470.0f, 100.0f, 470},                             // 4.7f x 100 truncates to 469
        {989.0f, 100.0f, 990},                             // 9.9f x 100 truncates to 989
        {104.0f, 100.0f, 100},        {5.0f, 100.0f, 10},  // 0.05 rounds to 0.1
        {1999.0f, 1000.0f, 2000},     {1940.0f, 1000.0f, 1900},
        {5.0e9f, 100.0f, 2147483647},  // saturation wins over the nearest ten
        {-1234.0f, 1000.0f, -1200},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NumberExpand::ToIntMaxKeepOne(c.value, c.unit), c.expected) << c.value << " / " << c.unit;
}

TEST(NumberExpandTest, ToTime) {
    struct Case {
        int seconds;
        const char* expected;
    };
    const Case cases[] = {
        {3725, "01:02:05"}, {360000, "100:00:00"}, {0, "00:00:00"},
        {59, "00:00:59"},   {3599, "00:59:59"},    {86399, "23:59:59"},
    };
    for (const Case& c : cases) EXPECT_EQ(NumberExpand::ToTime(c.seconds), c.expected) << c.seconds;
}

TEST(StringUtilsTest, ConnectStringSkipsEmptyAndAbsentPieces) {
    EXPECT_EQ(StringUtils::ConnectString({"FOR ", "", std::to_string(45), " SEC"}), "FOR 45 SEC");
    EXPECT_EQ(StringUtils::ConnectString({std::string_view(), "multiple_", "3"}), "multiple_3");
    EXPECT_EQ(StringUtils::ConnectString({}), "");
}

// Number texts and the roundings read back from them do not follow the process locale: under a
// locale whose decimal mark is a comma they are what they are under "C". The comma locale is built
// into a folder of the test's own (glibc reads LOCPATH), so the machine needs only the locale sources.
TEST(NumberExpandTest, TextsIgnoreTheProcessLocale) {
    const testsupport::TempFolder folder("quorbital-locale");
    const std::string& dir = folder.Path();
    const std::string build = "localedef -i de_DE -f UTF-8 " + dir + "/de_DE.UTF-8 >/dev/null 2>&1";
    if (std::system(build.c_str()) != 0) GTEST_SKIP() << "localedef or the de_DE locale sources are missing";
    setenv("LOCPATH", dir.c_str(), 1);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    const float multiplier = NumberExpand::RoundToOneDecimal(1.05f);
    const float half = NumberExpand::RoundToOneDecimal(0.35f);
    const std::string general = NumberExpand::ToGeneralText(1.5f);
    const std::string small = NumberExpand::ToGeneralText(2.5e-8f);
    const std::string amount = NumberExpand::ToStandardString(2500.0f, false, true);
    std::setlocale(LC_ALL, "C");
    unsetenv("LOCPATH");
    EXPECT_EQ(multiplier, 1.1f);
    EXPECT_EQ(half, 0.4f);
    EXPECT_EQ(general, "1.5");
    EXPECT_EQ(small, "2.5E-08");
    EXPECT_EQ(amount, "2.5K");
}

}  // namespace
}  // namespace game
