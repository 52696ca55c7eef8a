#pragma once
// The block cipher under AESHelper: AES in CBC mode with PKCS#7 padding on raw bytes. AESHelper adds
// the Base64 text and the settings' key and vector.
//
// CbcCipher is the platform's implementation (OpenSSL on the desktop, the portable one in the
// browser, where OpenSSL does not exist); PortableCbcCipher gives byte-identical results everywhere.
// Both answer nothing for a key that is not 16, 24 or 32 bytes, a vector that is not 16, and, when
// decrypting, a length that is not whole blocks or bad padding.

#include <optional>
#include <string>
#include <string_view>

namespace DeraZezuDOR::aes {

std::optional<std::string> CbcCipher(std::string_view input, std::string_view key, std::string_view iv,
                                     bool encrypt);
std::optional<std::string> PortableCbcCipher(std::string_view input, std::string_view key,
                                             std::string_view iv, bool encrypt);

}  // namespace DeraZezuDOR::aes
