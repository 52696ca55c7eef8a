// The record writer: the same bytes as nlohmann::json's dump() of the same values, without a tree.
#include "sdk/analytics/JsonWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>

namespace sdk {
namespace {

std::string Text(std::string_view s) {
    std::string out;
    JsonWriter w(out);
    w.Value(s);
    return out;
}

std::string Number(double d) {
    std::string out;
    JsonWriter w(out);
    w.Value(d);
    return out;
}

TEST(JsonWriterTest, TextsAreQuotedWithOnlyQuotesBackslashesAndControlsEscaped) {
    struct Case {
        const char* text;
        const char* json;
    } cases[] = {
        {"", R"("")"},
        {"SuccessInterstitialAd", R"("SuccessInterstitialAd")"},
        {"say \"hi\" \\ path/to", R"("say \"hi\" \\ path/to")"},  // the slash stays
        {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
        {"\x01 \x1f", R"("\u0001 \u001f")"},  // other controls in lower-case hex
        {"\x7f", "\"\x7f\""},                 // DEL is not a control here
        {"é € 😀", "\"é € 😀\""},               // UTF-8 passes through as it is
        {"\xf4\x8f\xbf\xbf \xed\x9f\xbf \xe0\xa0\x80", "\"\xf4\x8f\xbf\xbf \xed\x9f\xbf \xe0\xa0\x80\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Text(c.text), c.json);
    }
    // A NUL inside the text is a control like the others.
    EXPECT_EQ(Text(std::string_view("a\0b", 3)), R"("a\u0000b")");
}

TEST(JsonWriterTest, TextThatIsNotUtf8ThrowsTheLibrarysError) {
    const char* cases[] = {
        "\xff",              // never a UTF-8 byte
        "\x80",              // a continuation without a lead
        "\xc0\xaf",          // an overlong slash
        "\xe0\x80\xaf",      // overlong in three bytes
        "\xed\xa0\x80",      // a surrogate
        "\xf4\x90\x80\x80",  // above U+10FFFF
        "ok \xe2\x82",       // cut short at the end
        "\xc3 ",             // cut short by a space
    };
    for (const char* c : cases) {
        SCOPED_TRACE(testing::PrintToString(c));
        std::string out;
        EXPECT_THROW(JsonWriter::AppendString(out, c), nlohmann::json::type_error);
    }
}

TEST(JsonWriterTest, NumbersInTheShortestFormAndNullWhenNotFinite) {
    struct Case {
        double value;
        const char* json;
    } cases[] = {
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {1.0, "1.0"},  // a whole double keeps its point
        {0.02, "0.02"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1676.6667541116476, "1676.6667541116476"},
        {999999999999999.0, "999999999999999.0"},  // up to 15 digits before the point
        {1e15, "1e+15"},
        {1e-4, "0.0001"},
        {1e-5, "1e-05"},
        {2.5e-300, "2.5e-300"},
        {std::nan(""), "null"},
        {std::numeric_limits<double>::infinity(), "null"},
        {-std::numeric_limits<double>::infinity(), "null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(Number(c.value), c.json);
    }
    std::string out;
    JsonWriter w(out);
    w.BeginObject();
    w.Field("min", std::numeric_limits<std::int64_t>::min());
    w.Field("max", std::numeric_limits<std::int64_t>::max());
    w.Field("zero", 0);
    w.Field("absent", std::optional<int>());
    w.Field("present", std::optional<int>(-5));
    w.EndObject();
    EXPECT_EQ(
        out, R"({"min":-9223372036854775808,"max":9223372036854775807,"zero":0,"absent":null,"present":-5})");
}

TEST(JsonWriterTest, MembersAndNestedObjectsAreSeparatedAndTheStringKeepsWhatWasInFront) {
    std::string out = "kept ";
    JsonWriter w(out);
    w.BeginObject();
    w.Field("a", 1);
    w.Key("b");
    w.BeginObject();
    w.Field("c", "x");
    w.Key("d");
    w.BeginObject();
    w.EndObject();
    w.Field("e", "y");
    w.EndObject();
    w.Field("f", nullptr);
    w.EndObject();
    EXPECT_EQ(out, R"(kept {"a":1,"b":{"c":"x","d":{},"e":"y"},"f":null})");
}

// Many values drawn at random (a fixed seed) against the library's own dump(): any double's bit
// pattern, and texts made mostly of the bytes that need care (controls, quotes, UTF-8 leads and
// continuations), so both the digits and the escaping and the checks agree everywhere.
TEST(JsonWriterTest, AgreesWithTheLibraryOnRandomDoublesAndTexts) {
    std::mt19937_64 random(20261225);
    for (int i = 0; i < 20000; ++i) {
        const std::uint64_t bits = random();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        ASSERT_EQ(Number(d), nlohmann::json(d).dump()) << bits;
        // Ordinary magnitudes too, where the fixed and exponent forms meet.
        const double scaled =
            static_cast<double>(bits % 1000000) * std::pow(10.0, static_cast<int>(bits % 40) - 20);
        ASSERT_EQ(Number(scaled), nlohmann::json(scaled).dump()) << scaled;
    }
    const unsigned char alphabet[] = {'a',  ' ',  '"',  '\\', '/',  0x00, 0x01, 0x1f, 0x7f, 0x80, 0x8f, 0x9f,
                                      0xa0, 0xbf, 0xc0, 0xc2, 0xdf, 0xe0, 0xed, 0xef, 0xf0, 0xf4, 0xf5, 0xff};
    for (int i = 0; i < 20000; ++i) {
        std::string text(random() % 6, ' ');
        for (char& c : text) c = static_cast<char>(alphabet[random() % sizeof alphabet]);
        std::string expected, got;
        bool libraryThrew = false, writerThrew = false;
        try {
            expected = nlohmann::json(text).dump();
        } catch (const nlohmann::json::exception&) {
            libraryThrew = true;
        }
        try {
            JsonWriter::AppendString(got, text);
        } catch (const nlohmann::json::exception&) {
            writerThrew = true;
        }
        ASSERT_EQ(writerThrew, libraryThrew) << testing::PrintToString(text);
        if (!libraryThrew) {
            ASSERT_EQ(got, expected) << testing::PrintToString(text);
        }
    }
}

}  // namespace
}  // namespace sdk
