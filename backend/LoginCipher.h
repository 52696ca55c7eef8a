#pragma once
// The account-login server's side of the cipher it shares with the game: AES-128-CBC with PKCS#7
// padding and a fixed vector, carried as standard Base64 text. Key and vector are settings.
#include <optional>
#include <string>
#include <string_view>

namespace backend {

struct LoginCipher {
    std::string key = "Qm7rTz2Wv9LxNe4H";  // 16 bytes
    std::string iv = "kotulvenbawqisjy";   // 16 bytes

    // Empty when the key or vector has the wrong length.
    std::optional<std::string> Encrypt(std::string_view text) const;
    // Empty on anything but strict Base64 of whole cipher blocks with good padding.
    std::optional<std::string> Decrypt(std::string_view base64) const;
};

}  // namespace backend
