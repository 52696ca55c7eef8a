// The portable AES-CBC the browser build uses, against published vectors and against the platform's
// cipher (OpenSSL on the desktop): the same bytes for every key size, length and padding case.
#include <gtest/gtest.h>

#include <string>

#include "game/services/AESHelperCipher.h"

namespace DeraZezuDOR::aes {
namespace {

// Turns each pair of hex digits into one byte, so "6bc1" gives 0x6b and 0xc1. The bound i + 1 <
// size leaves out an unpaired last digit, and std::stoi throws if a pair does not start with a hex
// digit.
std::string FromHex(std::string_view hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    return out;
}

const std::string kIv = FromHex("000102030405060708090a0b0c0d0e0f");
const std::string kPlain = FromHex("6bc1bee22e409f96e93d7e117393172a");

TEST(PortableCbcCipherTest, MatchesThePublishedFirstBlocks) {
    struct Case {
        const char* key;
        const char* firstBlock;
    } cases[] = {
        // The CBC examples for AES-128, -192 and -256 (one block of plain text, vector 00…0f).
        {"2b7e151628aed2a6abf7158809cf4f3c", "7649abac8119b246cee98e9b12e9197d"},
        {"8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b", "4f021db243bc633d7178183a9fa071e8"},
        {"603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
         "f58c4c04d6e5f1ba779eabfb5f7bfbd6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        std::optional<std::string> sealed = PortableCbcCipher(kPlain, FromHex(c.key), kIv, true);
        ASSERT_TRUE(sealed);
        ASSERT_EQ(sealed->size(), 32u) << "a whole block of text gains a block of padding";
        // Only the first 16 bytes are compared with the published value. In CBC a block depends on
        // the vector and on the text up to that block, so the padding block behind it cannot
        // change them.
        EXPECT_EQ(sealed->substr(0, 16), FromHex(c.firstBlock));
        EXPECT_EQ(PortableCbcCipher(*sealed, FromHex(c.key), kIv, false), kPlain);
    }
}

TEST(PortableCbcCipherTest, GivesThePlatformCiphersBytesForEveryKeySizeAndLength) {
    const std::string keys[] = {"Qm7rTz2Wv9LxNe4H", "0123456789abcdefghijklmn",
                                "0123456789abcdef0123456789ABCDEF"};
    const std::string iv = "kotulvenbawqisjy";
    for (const std::string& key : keys) {
        // Every length around the block edges, and every byte value, so padding and chaining show.
        for (std::size_t length = 0; length <= 49; ++length) {
            std::string text;
            // The length is part of the formula, so texts of different lengths also start with
            // different bytes. At length 49 the last byte is (48 * 37 + 49) & 0xff = 1825 & 0xff =
            // 33.
            for (std::size_t i = 0; i < length; ++i) text += static_cast<char>((i * 37 + length) & 0xff);
            SCOPED_TRACE(std::to_string(key.size()) + " byte key, " + std::to_string(length) + " bytes");
            std::optional<std::string> ours = PortableCbcCipher(text, key, iv, true);
            ASSERT_TRUE(ours);
            EXPECT_EQ(ours, CbcCipher(text, key, iv, true));
            // Each cipher must open the text sealed here. Equal cipher texts alone would not
            // exercise the portable decryption or its removal of the padding.
            EXPECT_EQ(CbcCipher(*ours, key, iv, false), text);
            EXPECT_EQ(PortableCbcCipher(*ours, key, iv, false), text);
        }
    }
}

TEST(PortableCbcCipherTest, RefusesWhatThePlatformCipherRefuses) {
    const std::string key = "Qm7rTz2Wv9LxNe4H", iv = "kotulvenbawqisjy";
    // "hello" is 5 bytes and gets 11 bytes of padding, so the whole cipher text is one block and
    // index 15 is its last byte.
    const std::string good = *PortableCbcCipher("hello", key, iv, true);
    std::string badPadding = good;
    badPadding[15] ^= 0x01;  // the last block's padding decrypts to other bytes
    struct Case {
        const char* what;
        std::string input, key, iv;
        bool encrypt;
    } cases[] = {
        {"a 15 byte key", "x", key.substr(0, 15), iv, true},
        {"a 33 byte key", "x", key + key + "x", iv, true},
        {"a 15 byte vector", "x", key, iv.substr(0, 15), true},
        {"an empty cipher text", "", key, iv, false},
        {"a cipher text that is not whole blocks", good.substr(0, 15), key, iv, false},
        {"damaged padding", badPadding, key, iv, false},
        {"the wrong key", good, "0123456789abcdef", iv, false},
    };
    // Both ciphers have to report failure as an empty optional, so a caller can treat them alike.
    // The damaged text and the wrong key are noticed only through the padding after deciphering.
    // That outcome belongs to these exact bytes: other values could by chance end in valid
    // padding, such as a single 0x01, so check both cases again after changing the key, vector or
    // text.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PortableCbcCipher(c.input, c.key, c.iv, c.encrypt), std::nullopt);
        EXPECT_EQ(CbcCipher(c.input, c.key, c.iv, c.encrypt), std::nullopt);
    }
}

}  // namespace
}  // namespace DeraZezuDOR::aes
