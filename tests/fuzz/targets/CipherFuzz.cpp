// The login cipher: any text handed to Decrypt is refused or decrypted without fault, and whatever
// Encrypt makes, Decrypt with the same key gives back. Byte 0 picks the key length, the next bytes
// are the key, the rest is the text.
#include <cstdint>
#include <string>

#include "game/services/AESHelper.h"
#include "tests/fuzz/FuzzCheck.h"

using DeraZezuDOR::AESHelper;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static const std::size_t kLengths[] = {16, 24, 32, 15};
    std::size_t keyLength = kLengths[data[0] % 4];
    if (size < 1 + keyLength) return 0;
    std::string_view key(reinterpret_cast<const char*>(data) + 1, keyLength);
    std::string_view text(reinterpret_cast<const char*>(data) + 1 + keyLength, size - 1 - keyLength);
    const std::string_view iv = "kotulvenbawqisjy";

    std::optional<std::string> plain = AESHelper::Decrypt(text, key, iv);
    if (keyLength == 15) FUZZ_CHECK(!plain, "a key of the wrong length decrypts nothing");

    std::optional<std::string> sealed = AESHelper::Encrypt(text, key, iv);
    FUZZ_CHECK(sealed.has_value() == (keyLength != 15), "every text encrypts with a usable key");
    if (sealed) {
        FUZZ_CHECK(sealed->size() % 4 == 0, "Base64 comes in groups of four");
        std::optional<std::string> back = AESHelper::Decrypt(*sealed, key, iv);
        FUZZ_CHECK(back && *back == text, "decrypting gives back the text");
    }
    return 0;
}
