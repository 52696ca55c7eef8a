// Time texts and password hashes.
#include "backend/Crypto.h"

#include <gtest/gtest.h>

namespace backend {
namespace {

struct TimeCase {
    const char* text;
    bool ok;
    int64_t ms;
};

TEST(IsoTime, Parse) {
    // Worked offsets: 14:30:45+02:00 is 12:30:45 UTC and gives the same number as the Z form. One
    // second before 1970 is -1000, so negative results are valid and cannot signal failure; only
    // the return value does.
    const TimeCase cases[] = {
        {"1970-01-01T00:00:00Z", true, 0},
        {"2014-08-20T12:30:45Z", true, 1408537845000},
        {"2014-08-20T12:30:45.123Z", true, 1408537845123},
        {"2014-08-20T12:30:45.1234567Z", true, 1408537845123},  // extra digits are dropped
        {"2014-08-20T14:30:45+02:00", true, 1408537845000},
        {"2014-08-20T12:30:45", true, 1408537845000},  // no zone: UTC
        {"2000-02-29T00:00:00Z", true, 951782400000},
        {"1969-12-31T23:59:59Z", true, -1000},
        {"2014-13-20T12:30:45Z", false, 0},
        {"2014-08-20 12:30", false, 0},
        {"2014-08-20T12:30:45.Z", false, 0},
        {"2014-08-20T12:30:45Zjunk", false, 0},
        {"", false, 0},
    };
    for (const TimeCase& c : cases) {
        SCOPED_TRACE(c.text);
        int64_t ms = 0;
        EXPECT_EQ(ParseIsoTime(c.text, &ms), c.ok);
        if (c.ok) {
            EXPECT_EQ(ms, c.ms);
        }
    }
}

TEST(IsoTime, FormatRoundTrips) {
    // -1 is the last millisecond of 1969, where rounding towards zero would give the wrong second;
    // 4102444800000 is the start of 2100.
    for (int64_t ms : {int64_t{0}, int64_t{1408537845123}, int64_t{-1}, int64_t{4102444800000}}) {
        int64_t back = 0;
        ASSERT_TRUE(ParseIsoTime(FormatIsoTime(ms), &back)) << FormatIsoTime(ms);
        EXPECT_EQ(back, ms);
    }
    EXPECT_EQ(FormatIsoTime(1408537845123), "2014-08-20T12:30:45.123Z");
}

TEST(Passwords, SaltedHashesVerify) {
    // 1000 iterations keep the test quick.
    std::string a = HashPassword("correct horse", 1000);
    std::string b = HashPassword("correct horse", 1000);
    EXPECT_NE(a, b);  // a fresh salt each time
    EXPECT_TRUE(VerifyPassword("correct horse", a));
    EXPECT_TRUE(VerifyPassword("correct horse", b));
    EXPECT_FALSE(VerifyPassword("correct horsE", a));
    EXPECT_FALSE(VerifyPassword("", a));
    // A damaged stored hash must count as a wrong password: here the fields are absent, the
    // iteration count is not a number or is zero, or the digits are not hex.
    for (const char* broken : {"", "plain", "pbkdf2-sha256$", "pbkdf2-sha256$x$00$00",
                               "pbkdf2-sha256$0$00$00", "pbkdf2-sha256$1000$zz$00"}) {
        EXPECT_FALSE(VerifyPassword("x", broken)) << broken;
    }
}

TEST(Tickets, RandomHexIsRandomAndLongEnough) {
    std::string a = RandomHex(16), b = RandomHex(16);
    // The argument counts bytes, and each byte is written as two hex digits.
    EXPECT_EQ(a.size(), 32u);
    EXPECT_NE(a, b);
}

}  // namespace
}  // namespace backend
