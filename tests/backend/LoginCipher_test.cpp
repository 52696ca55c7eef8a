// The login server's cipher against the openssl command line, on the product's key and vector.
#include "backend/LoginCipher.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/OpensslCli.h"

namespace backend {
namespace {

TEST(LoginCipher, AgreesWithTheOpensslCommandLine) {
    if (!testsupport::HaveOpensslCli()) GTEST_SKIP() << "no openssl command";
    LoginCipher cipher;
    const std::string texts[] = {"", "a", "exactly 16 bytes", R"({"commonParam":{"uid":0},"name":"Grüße ✓"})",
                                 std::string(1000, 'z')};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 20));
        std::optional<std::string> ours = cipher.Encrypt(text);
        ASSERT_TRUE(ours);
        EXPECT_EQ(ours, testsupport::OpensslEnc(text, cipher.key, cipher.iv, true));
        EXPECT_EQ(testsupport::OpensslEnc(*ours, cipher.key, cipher.iv, false), text);
        EXPECT_EQ(cipher.Decrypt(*ours), text);
    }
    EXPECT_EQ(cipher.Encrypt(""), "ZH//r/oAUDGjLIqpsN8vQQ==") << "one block of padding, 24 characters";
}

TEST(LoginCipher, RefusesWhatItCannotDecipher) {
    LoginCipher cipher;
    std::string good = *cipher.Encrypt("hello, server");
    const std::string bad[] = {
        "",                               // nothing
        good.substr(0, good.size() - 4),  // a block short: bad padding or not whole blocks
        good + "\n",                      // trailing blank
        " " + good,                       // leading blank
        "AAAA",                           // three bytes, not a block
        "AAAAAAAAAAAAAAAAAAAAAA==",       // a block, padding wrong
        "Zm9v=Zm9v",                      // padding in the middle
        "Zm9v!A==",                       // a character outside the alphabet
    };
    for (const std::string& text : bad) EXPECT_FALSE(cipher.Decrypt(text)) << text;
    EXPECT_FALSE((LoginCipher{"short", cipher.iv}.Encrypt("x"))) << "a key must be 16 bytes";
}

}  // namespace
}  // namespace backend
