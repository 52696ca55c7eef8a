/*
 * Checks the packing of bytes into plain text and back: PackText frames a Base64 body between a
 * kind, a version and an end mark, and UnpackText takes it apart, refusing with a reason what does
 * not fit. The strict Base64 layer is tested by itself first. The damaged samples are mostly cut
 * from one good text and aimed at different stages: the frame, the Base64, the unpacking.
 */
#include "engine/store/PackedText.h"

#include <gtest/gtest.h>

#include <string>

namespace engine {
namespace {

TEST(Base64Test, EncodesAndDecodesTheStandardAlphabetWithPadding) {
    struct Case {
        std::string bytes;
        const char* text;
    };
    // One leftover byte gives two characters and "==", two give three and "=". In the last row the
    // bits of fb ff 00 split into 62, 63, 60 and 0, which are '+', '/', '8' and 'A'; the explicit
    // length keeps the zero byte in the string.
    const Case cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\xfb\xff\x00", 3), "+/8A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Base64Encode(c.bytes), c.text);
        std::string decoded;
        ASSERT_TRUE(Base64Decode(c.text, decoded));
        EXPECT_EQ(decoded, c.bytes);
    }
}

TEST(Base64Test, RefusesAnythingButStrictBase64) {
    // "Zh==" fails for its spare bits: 'h' is 33, which leaves a 1 in the four bits that belong to
    // no byte, where the 'g' of "Zg==" leaves zeros.
    for (const char* text : {"Zg=", "Zg", "Zh==", "Zm9=", "Z===", "====", "Zg==Zg==", "Zm9v!A==", "Zm 9v",
                             "Zm-v", "Zm_v", "=Zm9"}) {
        SCOPED_TRACE(text);
        std::string decoded;
        EXPECT_FALSE(Base64Decode(text, decoded));
    }
}

TEST(PackedTextTest, ComesBackWholeAndIgnoresBlanksAndLineBreaks) {
    const std::string payload = R"({"coin":2000.5,"mapblockskey":[1,2,4]})";
    const std::string packed = PackText("thing", 3, payload);
    ASSERT_EQ(packed.rfind("thing/3:", 0), 0u) << packed;
    ASSERT_EQ(packed.substr(packed.size() - 4), ":end");

    std::string wrapped;
    // Blanks go in after i = 6, a line break after i = 13, and so on in turn, so the first break
    // already splits the "thing/3:" head.
    for (std::size_t i = 0; i < packed.size(); ++i) {
        wrapped += packed[i];
        if (i % 7 == 6) wrapped += i % 2 ? "\r\n" : " \t";
    }
    for (const std::string& text : {packed, wrapped, "\n  " + packed + "\n"}) {
        UnpackedText out;
        std::string error;
        ASSERT_TRUE(UnpackText(text, "thing", out, error)) << error;
        EXPECT_EQ(out.version, 3);
        EXPECT_EQ(out.payload, payload);
    }
}

TEST(PackedTextTest, DamagedTextsAreRefusedWithAReason) {
    const std::string packed = PackText("thing", 1, std::string(3000, 'a') + "tail");
    const std::size_t bodyStart = packed.find(':') + 1;
    std::string changed = packed;
    // The new letter stays within the Base64 alphabet, so decoding passes and the damage shows
    // when the bytes are unpacked.
    changed[bodyStart + 10] = changed[bodyStart + 10] == 'A' ? 'B' : 'A';
    struct Case {
        const char* what;
        std::string text;
        const char* reason;  // a part of the message
    };
    // "ab$d" replaces four characters, so the length still fits and the '$' alone is wrong. The
    // last row keeps eight characters, two whole Base64 groups, so it gets as far as unpacking.
    const Case cases[] = {
        {"empty", "", "empty"},
        {"another kind of text", "other/1:" + packed.substr(bodyStart), "does not start with \"thing/\""},
        {"no version", "thing/:" + packed.substr(bodyStart), "version"},
        {"version not a number", "thing/x1:" + packed.substr(bodyStart), "version"},
        {"cut off", packed.substr(0, packed.size() / 2), "cut off"},
        {"cut before the end mark", packed.substr(0, packed.size() - 4), "cut off"},
        {"end mark only half there", packed.substr(0, packed.size() - 2), "cut off"},
        {"not Base64", packed.substr(0, bodyStart) + "ab$d" + packed.substr(bodyStart + 4), "Base64"},
        {"a character lost", packed.substr(0, bodyStart + 5) + packed.substr(bodyStart + 6), "Base64"},
        {"a character changed", changed, "do not unpack"},
        {"the payload cut inside", packed.substr(0, bodyStart + 8) + ":end", "do not unpack"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UnpackedText out;
        std::string error;
        EXPECT_FALSE(UnpackText(c.text, "thing", out, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(PackedTextTest, APayloadPastTheLimitIsRefusedNotUnpacked) {
    const std::string packed = PackText("thing", 1, std::string(1000001, '\0'));
    EXPECT_LT(packed.size(), 3000u);  // zeros pack small: the limit must hold while unpacking
    UnpackedText out;
    std::string error;
    // The limit is inclusive: 1000001 bytes fail against 1000000 and pass against 1000001.
    EXPECT_FALSE(UnpackText(packed, "thing", out, error, 1000000));
    EXPECT_NE(error.find("more than 1000000 bytes"), std::string::npos) << error;
    EXPECT_TRUE(UnpackText(packed, "thing", out, error, 1000001)) << error;
    EXPECT_EQ(out.payload.size(), 1000001u);
}

}  // namespace
}  // namespace engine
