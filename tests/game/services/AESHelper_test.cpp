// The login cipher against the openssl command line, on the product's key and vector and on the
// settings' ones.
#include "game/services/AESHelper.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Runtime.h"
#include "game/core/GameSettings.h"
#include "tests/support/OpensslCli.h"

namespace DeraZezuDOR {
namespace {

constexpr const char* kKey = "Qm7rTz2Wv9LxNe4H";
constexpr const char* kIv = "kotulvenbawqisjy";

TEST(AESHelperTest, RoundTripsAgreeWithTheOpensslCommandLine) {
    if (!testsupport::HaveOpensslCli()) GTEST_SKIP() << "no openssl command";
    engine::Runtime runtime;  // default settings: the product's key and vector
    const std::string texts[] = {
        "",
        "x",
        "fifteen bytes..",
        "exactly 16 bytes",
        "seventeen bytes..",
        R"({"commonParam":{"uid":0,"appId":"quorbital"},"deviceId":"d","name":null})",
        "Grüße, 你好, ✓",  // several UTF-8 widths
        std::string(4096, 'q')};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 24));
        std::optional<std::string> ours = AESHelper::Encrypt(text);
        ASSERT_TRUE(ours);
        EXPECT_EQ(ours, testsupport::OpensslEnc(text, kKey, kIv, true)) << "the same cipher text";
        EXPECT_EQ(testsupport::OpensslEnc(*ours, kKey, kIv, false), text) << "openssl reads ours";
        std::optional<std::string> theirs = testsupport::OpensslEnc(text, kKey, kIv, true);
        ASSERT_TRUE(theirs);
        EXPECT_EQ(AESHelper::Decrypt(*theirs), text) << "we read openssl's";
        EXPECT_EQ(ours->size() % 4, 0u);
    }
}

TEST(AESHelperTest, TheEmptyTextIsOneBlockOfPadding) {
    engine::Runtime runtime;
    // Computed with: printf '' | openssl enc -aes-128-cbc -base64 -A -K <key hex> -iv <iv hex>
    EXPECT_EQ(AESHelper::Encrypt(""), "ZH//r/oAUDGjLIqpsN8vQQ==");
}

TEST(AESHelperTest, KeyAndVectorComeFromTheSettings) {
    engine::Runtime runtime;
    auto settings = std::make_unique<game::GameSettings>();
    settings->cipherKey = "0123456789abcdef";
    settings->cipherIv = "fedcba9876543210";
    runtime.Install(std::move(settings));
    std::optional<std::string> sealed = AESHelper::Encrypt("hello");
    ASSERT_TRUE(sealed);
    EXPECT_NE(sealed, AESHelper::Encrypt("hello", kKey, kIv));
    EXPECT_EQ(AESHelper::Decrypt(*sealed, "0123456789abcdef", "fedcba9876543210"), "hello");
    if (testsupport::HaveOpensslCli()) {
        EXPECT_EQ(testsupport::OpensslEnc(*sealed, "0123456789abcdef", "fedcba9876543210", false), "hello");
    }
    // The two-argument form takes the key and keeps the settings' vector.
    EXPECT_EQ(AESHelper::Decrypt(*AESHelper::Encrypt("hi", kKey), kKey, "fedcba9876543210"), "hi");
}

TEST(AESHelperTest, KeysOfOtherLengthsAndBrokenCipherTextsAreRefused) {
    engine::Runtime runtime;
    EXPECT_TRUE(AESHelper::Encrypt("x", std::string(24, 'k'))) << "AES-192";
    EXPECT_TRUE(AESHelper::Encrypt("x", std::string(32, 'k'))) << "AES-256";
    for (size_t length : {0u, 15u, 17u, 31u, 33u})
        EXPECT_FALSE(AESHelper::Encrypt("x", std::string(length, 'k')));

    std::string good = *AESHelper::Encrypt("a login answer");
    const std::string bad[] = {"",
                               "not base64!",
                               good.substr(1),                   // not whole quads
                               good.substr(0, good.size() - 4),  // not whole blocks
                               "AAAAAAAAAAAAAAAAAAAAAA==",       // a block whose padding is wrong
                               good + "\n"};
    for (const std::string& text : bad) EXPECT_FALSE(AESHelper::Decrypt(text)) << text;
    EXPECT_FALSE(AESHelper::Decrypt(good, "AAAAAAAAAAAAAAAA")) << "another key";
}

}  // namespace
}  // namespace DeraZezuDOR
