#pragma once
// The cipher shared with the maker's account-login server: AES in CBC mode with PKCS#7 padding and
// a fixed vector, carried as standard Base64 text (with padding). The key's length picks the AES
// variant (16, 24 or 32 bytes); the login server uses 16. The key and vector come from the game's
// settings and are never logged.

#include <optional>
#include <string>
#include <string_view>

namespace DeraZezuDOR {

class AESHelper {
public:
    // With the key and vector of the current runtime's settings (the product's values by default).
    static std::optional<std::string> Encrypt(std::string_view str);
    static std::optional<std::string> Decrypt(std::string_view str);
    // With the given key text; the vector is the settings' one.
    static std::optional<std::string> Encrypt(std::string_view str, std::string_view key);
    static std::optional<std::string> Decrypt(std::string_view str, std::string_view key);

    // The cipher itself. Encrypt fails only on a key that is not 16, 24 or 32 bytes or a vector that
    // is not 16; Decrypt also on text that is not strict Base64, on a cipher text whose length is not
    // whole blocks, and on bad padding.
    static std::optional<std::string> Encrypt(std::string_view str, std::string_view key,
                                              std::string_view iv);
    static std::optional<std::string> Decrypt(std::string_view str, std::string_view key,
                                              std::string_view iv);
};

}  // namespace DeraZezuDOR
